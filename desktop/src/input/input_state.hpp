#pragma once

#include "input/agent_input.hpp"
#include "platform/services.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The input state the host polls while the agent works: seconds since any
// input, secure input, the watch's "observer" and the frontmost process. On
// the main thread it also starts the watch or keeps it alive.
support::json::Value inputState(platform::Services& services, AgentInput& agents);

}  // namespace deskpilot
