#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/services.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The agents' private event sources and the watch on the input that reaches
// the system. The watch tells the user's own input from the agents' by the
// tag their sources stamp on every event, and polls secure event input.
// Starting and stopping the watch, its monitors and its poll happen on the
// main thread only; the sources and the state are asked for on any thread.
// `lock_` guards every field; no platform call is made while it is held.
class AgentInput : public std::enable_shared_from_this<AgentInput> {
 public:
  // Mouse-down, mouse-up and dragged events of every button, mouse-moved,
  // key-down, key-up, flags-changed, system-defined, scroll-wheel and the
  // gesture family.
  static constexpr platform::NSEventMask kWatchMask = 0x1EE5C5CFE;
  static constexpr double kPollSeconds = 0.1;
  // A watch nobody asked about for this long ends itself.
  static constexpr double kUnreadSeconds = 600;
  // The system-defined subtype of the media and brightness keys.
  static constexpr std::int16_t kAuxControlButtons = 8;

  static std::shared_ptr<AgentInput> create(platform::Services& services);
  AgentInput(const AgentInput&) = delete;
  AgentInput& operator=(const AgentInput&) = delete;

  // The agent's event source: made on first use with private state, the
  // agent's tag as user data and the HID system state's keyboard type, then
  // kept. Nothing when it cannot be made.
  std::optional<platform::EventSource> source(std::uint8_t agent);
  // An event of one of this process's agents: tagged, from this process, and
  // with the state id of the source kept for its agent.
  bool isAgent(const platform::Event& event);

  // On the main thread: records that the state was read and starts the watch
  // when it is not running (stops it instead without Accessibility trust).
  // Elsewhere nothing.
  void refresh();
  // On the main thread: stops the watch and forgets what it saw. Elsewhere
  // nothing.
  void unwatch();
  // One event that a monitor saw.
  void saw(const platform::AppKitEvent& event);
  // The "observer" value: null while not watching.
  support::json::Value state();

 private:
  explicit AgentInput(platform::Services& services) : services_(services) {}
  // The poll timer's work.
  void poll();
  void sampleSecureInput();

  struct AgentSource {
    platform::EventSource source;
    std::int64_t stateID = 0;
  };

  platform::Services& services_;
  std::mutex lock_;
  std::map<std::uint8_t, AgentSource> sources_;
  std::vector<platform::EventMonitorToken> monitors_;
  std::optional<platform::RunLoopTimerToken> secureInputPoll_;
  bool watching_ = false;
  double lastRead_ = 0;
  bool agentSeen_ = false;
  std::optional<double> lastExternal_;
  std::optional<double> lastSecureInput_;
  bool secureInputWasOn_ = false;
};

// The process-wide instance on the process-wide services, made on first use
// and never released.
AgentInput& agentInput();

}  // namespace deskpilot
