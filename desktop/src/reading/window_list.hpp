#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/desk.hpp"
#include "core/on_screen_window.hpp"
#include "core/rect.hpp"
#include "platform/cf_value.hpp"

namespace deskpilot {

// Window-list options of the observation side.
inline constexpr std::uint32_t kOnScreenWindowListOptions = 17;  // on screen only, no desktop elements
inline constexpr std::uint32_t kAllWindowListOptions = 16;       // no desktop elements

// A window-list number as an integer: an integer, or a whole double within
// 64 bits; nothing for anything else or no value.
std::optional<std::int64_t> windowListInteger(const platform::CFValue* value);

// The public id of a window-server window: "w" and its decimal number.
std::string serverWindowId(std::uint32_t number);

// A window-list entry as a normal window: layer 0, not an agent cursor, with
// a number, an owner and bounds.
std::optional<OnScreenWindow> normalWindow(const CursorWindows& cursors, const platform::CFValue& entry);

// The normal windows shown on screen, front to back.
std::vector<OnScreenWindow> onScreenWindows(platform::WindowServer& windowServer, const CursorWindows& cursors);

// The window-server window that a public window id denotes.
std::optional<OnScreenWindow> windowInfo(const Desk& desk, const std::string& windowId, bool onScreenOnly);

// Two rectangles whose corners and extents differ by at most one point.
bool near(const Rect& a, const Rect& b);

}  // namespace deskpilot
