#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/desk.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// Texts of activation.
inline constexpr std::string_view kMalformedActivateRequest = "Malformed activate request";
inline constexpr std::string_view kNotInFrontAfterActivation = "The window is not in front after activation";

// How long activation waits for the window to come to the front, how often
// it looks, and on which passes it asks again.
inline constexpr double kActivationSeconds = 2.0;
inline constexpr double kActivationPollSeconds = 0.05;
inline constexpr int kActivationRepeatPasses = 5;

struct ActivateRequest {
  std::string observationId;
  std::string windowId;

  static std::optional<ActivateRequest> fromJson(const support::json::Value& value);
};

// Brings a window of a stored observation to the front: unhides and
// activates its application, unminimizes, raises and makes main the window,
// and waits until the window is in front. Runs on the calling thread.
support::json::Value activate(const Desk& desk, const ActivateRequest& request, std::uint64_t requestId);

}  // namespace deskpilot
