#pragma once

#include <optional>
#include <string_view>

#include "input/input_desk.hpp"
#include "input/input_event.hpp"
#include "platform/workspace.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The failure texts of posting.
inline constexpr std::string_view kMalformedInputEvent = "Malformed input event";
inline constexpr std::string_view kOnlyKnownEventsToAnApp = "Only key, text, mouse and wheel events go to an app";
inline constexpr std::string_view kOnlyPointerEventsNameAWindow = "Only pointer events to an app name a window";
inline constexpr std::string_view kMissingProcessIdentity = "Missing input process identity";
inline constexpr std::string_view kInputProcessChanged = "Input process changed";
inline constexpr std::string_view kMissingPointerWindow = "Missing pointer window";
inline constexpr std::string_view kPointerWindowChanged = "Pointer window changed";
inline constexpr std::string_view kMissingWindowCoordinates = "Missing window pointer coordinates";
inline constexpr std::string_view kPointNoLongerSafe = "Pointer point is no longer safe in its target window";
inline constexpr std::string_view kTransportUnavailable = "Window-scoped pointer transport is unavailable for this app";

// The running application that the record names by "pid", when it still runs
// and its launch date equals "processStartedAt" exactly.
std::optional<platform::RunningApplication> keyboardDestination(platform::Workspace& workspace,
                                                                const InputEvent& record);

// Carries one record to the system, to its process or to one window of it,
// after every check of the target; answers the result envelope. The first
// failing check ends the call and nothing is posted.
support::json::Value post(const InputDesk& desk, const InputEvent& record);

}  // namespace deskpilot
