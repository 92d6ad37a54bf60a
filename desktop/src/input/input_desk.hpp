#pragma once

#include "core/cursor_windows.hpp"
#include "input/agent_input.hpp"
#include "input/window_pointer_transport.hpp"
#include "platform/services.hpp"

namespace deskpilot {

// What input posting reads and uses: the platform services, the cursor-window
// set, the agents' sources and the run-time pointer transport. Tests hand in
// a simulated desktop and fresh ones; the entry points use the process-wide
// ones.
struct InputDesk {
  platform::Services& services;
  CursorWindows& cursors;
  AgentInput& agents;
  WindowPointerTransport& transport;
};

// The process-wide input desk.
inline InputDesk processInputDesk() {
  return InputDesk{platform::services(), cursorWindows(), agentInput(), windowPointerTransport()};
}

}  // namespace deskpilot
