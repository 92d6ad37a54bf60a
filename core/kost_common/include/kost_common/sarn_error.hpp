#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kost_common::sarn_error {

// The contract-level failure classes; their texts are part of the contract.
enum class SarnErrorCode : std::uint8_t {
  MalformedRequest,
  UnsupportedContainment,
  UnsupportedPhase,
  BackendUnavailable,
  MalformedId,
  StaleId,
  NotProvisioned,
  NotStarted,
  AlreadyStarted,
  AlreadyStopped,
  PolicyValidation,
  BackendError,
};

// "malformed_request", "unsupported_containment", ...
std::string_view code_text(SarnErrorCode code);

struct ApiFailure {
  std::string first;
  std::optional<std::string> second;

  bool operator==(const ApiFailure&) const = default;
};

struct SarnError {
  std::string message;
  // Extra detail; held by value so the error stays copyable.
  std::optional<ApiFailure> detail;
  SarnErrorCode code = SarnErrorCode::MalformedRequest;

  SarnError() = default;
  SarnError(SarnErrorCode code, std::string message);
  SarnError(SarnErrorCode code, std::string message, ApiFailure detail);

  // "{code}: {message}", then " [{first}]" or " [{first} {second}]" when a
  // detail is attached.
  std::string display() const;

  bool operator==(const SarnError&) const = default;
};

}  // namespace kost_common::sarn_error

namespace kost_common {
using sarn_error::ApiFailure;
using sarn_error::SarnError;
using sarn_error::SarnErrorCode;
}  // namespace kost_common
