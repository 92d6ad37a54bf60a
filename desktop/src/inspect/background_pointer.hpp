#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/desk.hpp"
#include "core/observation.hpp"
#include "core/on_screen_window.hpp"
#include "input/window_pointer_transport.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"

// The facts that decide whether a pointer event can go to a window that
// stays in the background: what its application would hit at the point,
// whether the point is clear of the application's other windows, and what
// transport the application needs. Posting repeats the safety check with the
// same functions, so the two agree.
namespace deskpilot {

// The placeholder search: the most windows read and its whole time.
inline constexpr long kMaxPlaceholderAXWindows = 16;
inline constexpr double kPlaceholderSearchSeconds = 0.35;

// {"hit", "hitWindowId", "secure", "windowOnly", "pid", "menuBarPlaceholder",
// "windowNumber", "processStartedAt", "chromium", "transportAvailable"} for
// the window `windowId` of `pid` (another process) at the point. Window-only
// delivery is judged only when `allowWindowOnly` is set.
support::json::Value backgroundPointer(const Desk& desk, WindowPointerTransport& transport, const AXReader& reader,
                                       const Observation& observation, const std::string& windowId, pid_t pid,
                                       platform::Point point, bool allowWindowOnly);

// The window number of the one off-screen untitled window of the
// application that stands in for its menu bar at the point while the target
// window is on another Space (the application's hit test answers its menu
// bar there); nothing unless every step of the search holds.
std::optional<std::uint32_t> offSpaceMenuBarPlaceholder(const Desk& desk, const AXReader& reader,
                                                        const platform::Element& application,
                                                        const platform::Element& hit, const OnScreenWindow& target,
                                                        platform::Point point);

}  // namespace deskpilot
