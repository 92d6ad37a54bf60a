#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "capture/capture_desk.hpp"
#include "capture/preview_window.hpp"
#include "core/request_records.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The failure texts of a capture.
inline constexpr std::string_view kInvalidCapturePlan = "Invalid capture plan";
inline constexpr std::string_view kCaptureWindowGone = "The window is no longer available for capture";
inline constexpr std::string_view kCaptureUnavailable = "Screen capture is unavailable";
inline constexpr std::string_view kCaptureInvalidWindow = "Invalid window to capture";
inline constexpr std::string_view kCaptureWindowNotOnScreen = "The window is not on screen";
inline constexpr std::string_view kCaptureWindowChangedBefore = "The window changed before capture";
inline constexpr std::string_view kCaptureWindowFailed = "The window could not be captured";
inline constexpr std::string_view kCaptureWindowChangedDuring = "The window changed during capture";
inline constexpr std::string_view kCaptureDisplaysChanged = "The displays changed during capture";
inline constexpr std::string_view kCaptureDisplayFailed = "A display could not be captured";
inline constexpr std::string_view kCaptureNotEncoded = "The screenshot could not be encoded";

// How long a capture waits for each answer of the screen-capture service.
inline constexpr double kCaptureWaitSeconds = 5.0;
// How far a region's desktop rectangle may stick out of its display.
inline constexpr double kDisplayTolerancePoints = 0.5;

struct CaptureResult {
  support::json::Value result;
  std::optional<std::vector<std::uint8_t>> png;  // only with {"outcome": "ok"}
};

// Renders the plan (width and height at least 1) as one PNG: a window, or
// rectangles of displays composed at their image rectangles.
CaptureResult capture(const CaptureDesk& desk, const CapturePlan& plan, std::uint64_t request);

// Whether a window recorded in an observation, possibly on another Space,
// still is that window, lies at `expected`, and can be captured (its
// application is not hidden and it is not minimised).
bool matchesOffScreenCapture(const Desk& desk, const PreviewWindow& window, const std::optional<Rect>& expected);

// "w" followed by a decimal window number that fits 32 bits.
std::optional<std::uint32_t> windowServerNumber(std::string_view id);

}  // namespace deskpilot
