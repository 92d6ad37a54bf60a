#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cursor_windows.hpp"
#include "platform/geometry.hpp"
#include "platform/window_server.hpp"

namespace deskpilot {

// One window under a point, as the window list has it.
struct PointerWindow {
  std::uint32_t number = 0;
  std::int64_t layer = 0;  // 0 for ordinary windows
  std::optional<pid_t> owner;

  friend bool operator==(const PointerWindow&, const PointerWindow&) = default;
};

// The visible windows on screen whose bounds hold the point, front to back;
// the agent's cursor windows are left out, as are entries without a
// non-negative layer, a 32-bit number or readable bounds.
std::vector<PointerWindow> pointerWindows(platform::WindowServer& windowServer, const CursorWindows& cursors,
                                          platform::Point point);

// Whether the system-wide accessibility hit test at the point of these
// windows may be trusted: not when one of this process's own windows lies
// there in front of the first ordinary window (or is it).
bool canHitTestSystem(std::span<const PointerWindow> windows);

}  // namespace deskpilot
