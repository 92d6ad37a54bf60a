#include "platform/sim/event_monitors.hpp"

namespace platform::sim {

void SimEventMonitors::reset() {
  std::scoped_lock lock(mutex_);
  globalFails_ = false;
  localFails_ = false;
  localAnswers_.clear();
}

void SimEventMonitors::setInstallationFails(bool local, bool fails) {
  std::scoped_lock lock(mutex_);
  (local ? localFails_ : globalFails_) = fails;
}

std::vector<MonitorInfo> SimEventMonitors::monitors() const {
  std::scoped_lock lock(mutex_);
  std::vector<MonitorInfo> out;
  for (const auto& [token, m] : monitors_) out.push_back({token, m.local, m.mask});
  return out;
}

std::vector<bool> SimEventMonitors::localAnswers() const {
  std::scoped_lock lock(mutex_);
  return localAnswers_;
}

void SimEventMonitors::deliver(const AppKitEvent& event, bool toThisApplication) {
  dispatch_.asyncMain([this, event, toThisApplication] { handOut(event, toThisApplication); });
}

void SimEventMonitors::handOut(const AppKitEvent& event, bool toThisApplication) {
  // The monitors installed when the event is handed out; no lock is held
  // while their handlers run, so a handler may remove monitors.
  std::vector<Monitor> matching;
  {
    std::scoped_lock lock(mutex_);
    for (const auto& [token, m] : monitors_) {
      bool typeMatches = event.type < 64 && ((m.mask >> event.type) & 1) != 0;
      if (m.local == toThisApplication && typeMatches) matching.push_back(m);
    }
  }
  for (const auto& m : matching) {
    if (!m.local) {
      m.global(event);
      continue;
    }
    auto passed = m.localHandler(event);
    bool same = passed && passed->cgEvent.ref() == event.cgEvent.ref() && passed->type == event.type;
    std::scoped_lock lock(mutex_);
    localAnswers_.push_back(same);
  }
}

std::optional<EventMonitorToken> SimEventMonitors::addGlobalMonitor(NSEventMask mask,
                                                                    std::function<void(const AppKitEvent&)> handler) {
  std::scoped_lock lock(mutex_);
  if (globalFails_ || !handler) return std::nullopt;
  EventMonitorToken token = next_++;
  monitors_[token] = Monitor{false, mask, std::move(handler), nullptr};
  return token;
}

std::optional<EventMonitorToken> SimEventMonitors::addLocalMonitor(
    NSEventMask mask, std::function<std::optional<AppKitEvent>(const AppKitEvent&)> handler) {
  std::scoped_lock lock(mutex_);
  if (localFails_ || !handler) return std::nullopt;
  EventMonitorToken token = next_++;
  monitors_[token] = Monitor{true, mask, nullptr, std::move(handler)};
  return token;
}

void SimEventMonitors::removeMonitor(EventMonitorToken monitor) {
  std::scoped_lock lock(mutex_);
  monitors_.erase(monitor);
}

}  // namespace platform::sim
