#include "input/input_state.hpp"

namespace deskpilot {

support::json::Value inputState(platform::Services& services, AgentInput& agents) {
  agents.refresh();
  double sinceInput = services.events.secondsSinceLastEventType(platform::kCGEventSourceStateHIDSystemState,
                                                                platform::kCGAnyInputEventType);
  bool secureInput = services.events.isSecureEventInputEnabled();
  support::json::Value observer = agents.state();
  support::json::Value foreground = nullptr;
  if (auto front = services.workspace.frontmostApplication()) foreground = front->pid;
  return support::json::Object{
      {"secondsSinceInput", sinceInput},
      {"secureInput", secureInput},
      {"observer", std::move(observer)},
      {"foregroundPid", std::move(foreground)},
  };
}

}  // namespace deskpilot
