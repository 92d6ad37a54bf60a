#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kost_common::models {

// Denial capture results of a back end. No back end here fills it; it is
// only carried along.
struct CaptureDenialsOutput {
  std::string log_path;
  std::string summary;
  std::optional<std::string> etl_path;
  std::uint64_t denial_count = 0;
  std::uint32_t process_id = 0;
  std::uint8_t mode = 0;

  bool operator==(const CaptureDenialsOutput&) const = default;
};

struct SandboxOutputMetadata {
  std::optional<CaptureDenialsOutput> capture_denials;

  bool operator==(const SandboxOutputMetadata&) const = default;
};

// Status byte values set by the back end.
inline constexpr std::uint8_t kStatusNormal = 0;
inline constexpr std::uint8_t kStatusNonZeroExit = 4;
inline constexpr std::uint8_t kStatusTimedOut = 5;

// The result of a run. stdout/stderr are C macros, hence stdout_text and
// stderr_text.
struct ScriptResponse {
  std::string stdout_text;
  std::string stderr_text;
  std::string error;
  std::string extended_error;
  std::optional<SandboxOutputMetadata> output_metadata;
  std::int32_t exit_code = 0;
  std::uint8_t status = kStatusNormal;

  // The generic failure response: stderr and error both hold `message`,
  // stdout and extended_error empty, no metadata, exit code -1, status 0.
  // (Refusals that leave stderr empty are built field by field.)
  static ScriptResponse error_only(std::string message);

  bool operator==(const ScriptResponse&) const = default;
};

}  // namespace kost_common::models

namespace kost_common {
using models::SandboxOutputMetadata;
using models::ScriptResponse;
}  // namespace kost_common
