#pragma once

#include <string>
#include <string_view>

#include "support/json/value.hpp"

namespace deskpilot {

using support::json::Value;

// The texts of the result envelope that several operations share.
inline constexpr std::string_view kResultNotJson = "The result could not be written as JSON";
inline constexpr std::string_view kMenuPolicyDeniedMessage =
    "Deskpilot refuses Apple menu actions and menu shortcuts that quit, force quit, lock, log out, restart or shut "
    "down.";

// Failure codes beside "internal".
inline constexpr std::string_view kCodeActionResultUnknown = "action_result_unknown";
inline constexpr std::string_view kCodeActivationFailed = "activation_failed";
inline constexpr std::string_view kCodeBackendUnavailable = "backend_unavailable";

// {"outcome": "failed", "code": "internal", "message": message}.
Value failed(std::string_view message);
// {"outcome": "failed", "code": code, "message": message}.
Value failed(std::string_view code, std::string_view message);
// {"outcome": "unsupported"}.
const Value& unsupportedResult();

// The shared constant results, built once on first use.
const Value& okResult();
const Value& cancelledResult();
const Value& accessibilityMissing();
const Value& menuPolicyDenied();

// The compact JSON text of a result (an object or a list); a value that
// cannot be written (a non-finite number anywhere, a scalar at the top)
// becomes the failed result kResultNotJson. Invalid UTF-8 is replaced.
std::string encodeText(const Value& result);

// encodeText as a newly allocated NUL-terminated C string, released with
// std::free (the entry points' dp_free); null only when memory runs out.
char* encode(const Value& result);

}  // namespace deskpilot
