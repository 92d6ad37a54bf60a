#include "kost_common/sarn_error.hpp"

#include <utility>

namespace kost_common::sarn_error {

std::string_view code_text(SarnErrorCode code) {
  switch (code) {
    case SarnErrorCode::MalformedRequest:
      return "malformed_request";
    case SarnErrorCode::UnsupportedContainment:
      return "unsupported_containment";
    case SarnErrorCode::UnsupportedPhase:
      return "unsupported_phase";
    case SarnErrorCode::BackendUnavailable:
      return "backend_unavailable";
    case SarnErrorCode::MalformedId:
      return "malformed_id";
    case SarnErrorCode::StaleId:
      return "stale_id";
    case SarnErrorCode::NotProvisioned:
      return "not_provisioned";
    case SarnErrorCode::NotStarted:
      return "not_started";
    case SarnErrorCode::AlreadyStarted:
      return "already_started";
    case SarnErrorCode::AlreadyStopped:
      return "already_stopped";
    case SarnErrorCode::PolicyValidation:
      return "policy_validation";
    case SarnErrorCode::BackendError:
      return "backend_error";
  }
  return {};
}

SarnError::SarnError(SarnErrorCode code, std::string message) : message(std::move(message)), code(code) {}

SarnError::SarnError(SarnErrorCode code, std::string message, ApiFailure detail)
    : message(std::move(message)), detail(std::move(detail)), code(code) {}

std::string SarnError::display() const {
  std::string out(code_text(code));
  out += ": ";
  out += message;
  if (detail) {
    out += " [";
    out += detail->first;
    if (detail->second) {
      out += ' ';
      out += *detail->second;
    }
    out += ']';
  }
  return out;
}

}  // namespace kost_common::sarn_error
