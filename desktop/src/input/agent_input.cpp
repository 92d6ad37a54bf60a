#include "input/agent_input.hpp"

#include <algorithm>

#include "core/own_pid.hpp"
#include "input/agent_tag.hpp"

namespace deskpilot {

using support::json::Object;
using support::json::Value;

std::shared_ptr<AgentInput> AgentInput::create(platform::Services& services) {
  // The constructor is private; this subclass only opens it to make_shared.
  struct Shared : AgentInput {
    explicit Shared(platform::Services& s) : AgentInput(s) {}
  };
  return std::make_shared<Shared>(services);
}

AgentInput& agentInput() {
  // Never released: the monitors and the poll may still run while the
  // process ends. The holder stays reachable, so leak checkers do not count it.
  static std::shared_ptr<AgentInput>* shared =
      new std::shared_ptr<AgentInput>(AgentInput::create(platform::services()));
  return **shared;
}

std::optional<platform::EventSource> AgentInput::source(std::uint8_t agent) {
  {
    std::scoped_lock hold(lock_);
    if (auto it = sources_.find(agent); it != sources_.end()) return it->second.source;
  }
  auto& events = services_.events;
  auto made = events.createEventSource(platform::kCGEventSourceStatePrivate);
  if (!made) return std::nullopt;
  made->setUserData(agentTag(agent));
  if (auto hid = events.createEventSource(platform::kCGEventSourceStateHIDSystemState)) {
    made->setKeyboardType(hid->getKeyboardType());
  }
  AgentSource entry{*made, made->getSourceStateID()};
  std::scoped_lock hold(lock_);
  // Two first uses at once keep the source that was stored first.
  return sources_.emplace(agent, std::move(entry)).first->second.source;
}

bool AgentInput::isAgent(const platform::Event& event) {
  std::int64_t userData = event.getIntegerValueField(platform::kCGEventSourceUserData);
  if (!hasAgentMarker(userData)) return false;
  if (event.getIntegerValueField(platform::kCGEventSourceUnixProcessID) != ownPid()) return false;
  auto agent = static_cast<std::uint8_t>(static_cast<std::uint64_t>(userData) & 0xFF);
  std::int64_t stateID = event.getIntegerValueField(platform::kCGEventSourceStateID);
  std::scoped_lock hold(lock_);
  auto it = sources_.find(agent);
  return it != sources_.end() && it->second.stateID == stateID;
}

void AgentInput::refresh() {
  if (!services_.dispatch.isMainThread()) return;
  if (!services_.accessibility.isProcessTrusted()) {
    unwatch();
    return;
  }
  double now = services_.processInfo.systemUptime();
  {
    std::scoped_lock hold(lock_);
    lastRead_ = now;
    if (watching_) return;
  }
  // The monitors and the poll hold this object weakly and do nothing once it
  // is gone.
  std::weak_ptr<AgentInput> weak = weak_from_this();
  auto& monitors = services_.eventMonitors;
  auto global = monitors.addGlobalMonitor(kWatchMask, [weak](const platform::AppKitEvent& event) {
    if (auto self = weak.lock()) self->saw(event);
  });
  auto local = monitors.addLocalMonitor(
      kWatchMask, [weak](const platform::AppKitEvent& event) -> std::optional<platform::AppKitEvent> {
        if (auto self = weak.lock()) self->saw(event);
        return event;
      });
  if (!global || !local) {
    if (global) monitors.removeMonitor(*global);
    if (local) monitors.removeMonitor(*local);
    return;
  }
  auto timer = services_.mainRunLoop.addRepeatingTimer(kPollSeconds, [weak] {
    if (auto self = weak.lock()) self->poll();
  });
  {
    std::scoped_lock hold(lock_);
    monitors_ = {*global, *local};
    secureInputPoll_ = timer;
    watching_ = true;
  }
  sampleSecureInput();
}

void AgentInput::unwatch() {
  if (!services_.dispatch.isMainThread()) return;
  std::vector<platform::EventMonitorToken> monitors;
  std::optional<platform::RunLoopTimerToken> timer;
  {
    std::scoped_lock hold(lock_);
    monitors.swap(monitors_);
    timer = secureInputPoll_;
    secureInputPoll_.reset();
    watching_ = false;
    agentSeen_ = false;
    lastExternal_.reset();
    lastSecureInput_.reset();
    secureInputWasOn_ = false;
  }
  for (auto monitor : monitors) services_.eventMonitors.removeMonitor(monitor);
  if (timer) services_.mainRunLoop.invalidateTimer(*timer);
}

void AgentInput::poll() {
  double now = services_.processInfo.systemUptime();
  double lastRead;
  {
    std::scoped_lock hold(lock_);
    lastRead = lastRead_;
  }
  if (now - lastRead > kUnreadSeconds) {
    unwatch();
    return;
  }
  sampleSecureInput();
}

void AgentInput::sampleSecureInput() {
  bool on = services_.events.isSecureEventInputEnabled();
  double now = services_.processInfo.systemUptime();
  std::scoped_lock hold(lock_);
  // Set while it is on, and once more at the sample that finds it off.
  if (on || secureInputWasOn_) lastSecureInput_ = now;
  secureInputWasOn_ = on;
}

void AgentInput::saw(const platform::AppKitEvent& event) {
  if (event.type == platform::NSEventTypeSystemDefined && event.subtype != kAuxControlButtons) return;
  if (event.cgEvent && isAgent(event.cgEvent)) {
    std::scoped_lock hold(lock_);
    agentSeen_ = true;
    return;
  }
  std::scoped_lock hold(lock_);
  lastExternal_ = std::max(lastExternal_.value_or(0.0), event.timestamp);
}

Value AgentInput::state() {
  double now = services_.processInfo.systemUptime();
  std::scoped_lock hold(lock_);
  if (!watching_) return nullptr;
  auto since = [&](const std::optional<double>& at) -> Value {
    if (!at) return nullptr;
    return std::max(now - *at, 0.0);
  };
  return Object{
      {"confirmed", agentSeen_},
      {"secondsSinceExternalInput", since(lastExternal_)},
      {"secondsSinceSecureInput", since(lastSecureInput_)},
  };
}

}  // namespace deskpilot
