#pragma once

#include <sys/types.h>

#include <optional>

#include "platform/element.hpp"
#include "platform/workspace.hpp"
#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"

// Whether keyboard input sent to the application of a target window would
// land where the agent expects.
namespace deskpilot {

// The walk from a focused element up to its window: parent steps and total
// time.
inline constexpr int kMaxFocusParentSteps = 16;
inline constexpr double kFocusWalkSeconds = 0.3;

// {"pid", "mainWindow", "focus", "processStartedAt"} of the window's
// application: "mainWindow" when the window is main and holds the
// application's focused element, which is not a secure text field; "focus"
// compares that element with the one the observation recorded for the
// window ("same", "changed" or "unavailable").
support::json::Value targetAppFocus(const AXReader& reader, platform::Workspace& workspace,
                                    const platform::Element& window, pid_t pid,
                                    const std::optional<platform::Element>& observedFocus);

// Whether the focused element lies in the window: its "AXWindow" is the
// window, or that is a group (web content) and the window is among its first
// kMaxFocusParentSteps ancestors before any window, sheet or application.
bool focusBelongsToWindow(const AXReader& reader, const platform::Element& focused, const platform::Element& window,
                          const Budget& budget);

// The launch date of a running application in seconds since 1970, the value
// posting compares exactly; null for no application or no launch date.
support::json::Value processStartedAt(const std::optional<platform::RunningApplication>& application);

}  // namespace deskpilot
