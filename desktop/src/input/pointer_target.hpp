#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "core/cursor_windows.hpp"
#include "core/on_screen_window.hpp"
#include "platform/cf_value.hpp"
#include "platform/events.hpp"
#include "platform/window_server.hpp"

// The judgements on the target window of a pointer event that posting,
// activation vetting and the background-pointer assessment share, so that
// they come to the same verdicts.
namespace deskpilot {

// How far down from a window's top edge its title bar reaches.
inline constexpr double kTitleBarHeight = 32;

// The normal window `number` of `pid` as the window list has it now.
std::optional<OnScreenWindow> pointerWindow(platform::WindowServer& windowServer, const CursorWindows& cursors,
                                            std::uint32_t number, pid_t pid);

// Whether a pointer at `point` lands on the window itself: below its title
// bar, with no secure input, and not under another window of the same
// application (windows of other applications do not count). The window
// `placeholder`, when it is an off-screen untitled window, is disregarded
// while the target is off screen.
bool clearPointerSurface(platform::WindowServer& windowServer, platform::Events& events, const CursorWindows& cursors,
                         const OnScreenWindow& window, platform::Point point, std::optional<std::uint32_t> placeholder);

// A window-list entry that is off screen, on layer 0 and named with the empty
// text.
bool isOffScreenUntitledWindow(const platform::CFValue& entry);

}  // namespace deskpilot
