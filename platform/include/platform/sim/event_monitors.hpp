#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/dispatch.hpp"
#include "platform/event_monitors.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

struct MonitorInfo {
  EventMonitorToken token = 0;
  bool local = false;
  NSEventMask mask = 0;
};

// The simulated event monitors. An event that reaches them is handed to each
// matching monitor in a main-queue task, so handlers run on the main thread
// as AppKit runs them.
class SimEventMonitors final : public EventMonitors {
 public:
  explicit SimEventMonitors(Dispatch& dispatch) : dispatch_(dispatch) {}

  // Installation failures back off (installed monitors stay).
  void reset();
  // Makes installing global (or local) monitors fail.
  void setInstallationFails(bool local, bool fails);
  // The installed monitors, in installation order.
  std::vector<MonitorInfo> monitors() const;
  // For each event a local monitor handled: whether it passed the same event on.
  std::vector<bool> localAnswers() const;
  // The event goes, on the main queue, to the local monitors when it is sent
  // to this application and to the global ones otherwise, each whose mask
  // holds its type.
  void deliver(const AppKitEvent& event, bool toThisApplication);

  std::optional<EventMonitorToken> addGlobalMonitor(NSEventMask mask,
                                                    std::function<void(const AppKitEvent&)> handler) override;
  std::optional<EventMonitorToken> addLocalMonitor(
      NSEventMask mask, std::function<std::optional<AppKitEvent>(const AppKitEvent&)> handler) override;
  void removeMonitor(EventMonitorToken monitor) override;

 private:
  struct Monitor {
    bool local = false;
    NSEventMask mask = 0;
    std::function<void(const AppKitEvent&)> global;
    std::function<std::optional<AppKitEvent>(const AppKitEvent&)> localHandler;
  };
  void handOut(const AppKitEvent& event, bool toThisApplication);

  Dispatch& dispatch_;
  mutable std::mutex mutex_;
  std::map<EventMonitorToken, Monitor> monitors_;
  EventMonitorToken next_ = 1;
  bool globalFails_ = false;
  bool localFails_ = false;
  std::vector<bool> localAnswers_;
};

}  // namespace platform::sim
