#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/desk.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// Texts of window actions.
inline constexpr std::string_view kMalformedWindowAction = "Malformed window action";
inline constexpr std::string_view kCannotReadWindowBounds = "Cannot read window bounds";
inline constexpr std::string_view kInvalidWindowPosition = "Invalid window position";
inline constexpr std::string_view kInvalidWindowSize = "Invalid window size";
inline constexpr std::string_view kCannotFindWindowDisplay = "Cannot find the window display";
inline constexpr std::string_view kInvalidWindowLayout = "Invalid window layout";
inline constexpr std::string_view kCannotEncodeWindowBounds = "Cannot encode window bounds";
inline constexpr std::string_view kCannotReadResultingBounds = "Cannot read resulting window bounds";
inline constexpr std::string_view kServerShowsOldBounds =
    "The app accepted the new window bounds but the window server still shows the old ones";
inline constexpr std::string_view kWindowLeftScreen =
    "The window left the screen before its new bounds could be confirmed";

// Values of "action".
inline constexpr std::string_view kActionMoveWindow = "move_window";
inline constexpr std::string_view kActionResizeWindow = "resize_window";
inline constexpr std::string_view kActionTileWindow = "tile_window";

// Seconds the window server gets to show the new bounds, and between looks.
inline constexpr double kBoundsConfirmSeconds = 1.0;
inline constexpr double kBoundsConfirmPollSeconds = 0.01;

// A window action request: "move_window", "resize_window" or "tile_window"
// of a window of a stored observation. Values are not checked here.
struct WindowActionRequest {
  std::string observationId;
  std::string windowId;
  std::string action;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> layout;  // "left", "right", "top", "bottom", "center" or "fill"

  static std::optional<WindowActionRequest> fromJson(const support::json::Value& value);
};

// Moves, resizes or tiles the window through "AXPosition" and "AXSize" and
// waits until the window server shows the bounds the application reports.
// Runs on the calling thread; tiling hands its display lookup to the main
// thread, so a caller other than the main thread needs the main queue served.
support::json::Value windowAction(const Desk& desk, const WindowActionRequest& request, std::uint64_t requestId);

}  // namespace deskpilot
