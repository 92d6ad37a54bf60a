#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "input/agent_input.hpp"
#include "input/input_event.hpp"
#include "platform/events.hpp"

namespace deskpilot {

// The most UTF-16 code units one text event carries.
inline constexpr std::size_t kMaxTextUnits = 20;

// The event flags of modifier names: "shift", "control", "alt" and "meta",
// matched exactly; other names add nothing.
platform::CGEventFlags eventFlags(const std::optional<std::vector<std::string>>& names);

// The one mouse event of a "mouse" record, from the source; nothing without a
// known phase or when the event cannot be made.
std::optional<platform::Event> mouseEvent(platform::Events& events, const InputEvent& record,
                                          const platform::EventSource& source);

// The events of a record, in posting order, all from its agent's source;
// nothing when the record cannot be turned into events. Posts nothing.
std::optional<std::vector<platform::Event>> events(platform::Events& events, AgentInput& agents,
                                                   const InputEvent& record);

}  // namespace deskpilot
