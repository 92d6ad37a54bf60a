#include <algorithm>

#include "platform/sim/desktop.hpp"
#include "sim_desktop_parts.hpp"

// The simulated desktop's NSRunningApplication unhide and activation.
namespace platform::sim {

void Desktop::setActivationRefused(pid_t pid, bool refused) {
  std::scoped_lock lock(mutex_);
  if (refused) {
    activationRefused_.insert(pid);
  } else {
    activationRefused_.erase(pid);
  }
}

bool Desktop::unhide(pid_t pid) {
  recordCall("NSRunningApplication.unhide", pid, "");
  std::scoped_lock lock(mutex_);
  auto app = std::find_if(apps_.begin(), apps_.end(), [&](const RunningApplication& a) { return a.pid == pid; });
  if (app == apps_.end()) return false;
  app->hidden = false;
  return true;
}

bool Desktop::activateWithOptions(pid_t pid, NSApplicationActivationOptions options) {
  recordCall("NSRunningApplication.activateWithOptions:", pid, std::to_string(options));
  {
    std::scoped_lock lock(mutex_);
    bool running = std::any_of(apps_.begin(), apps_.end(), [&](const RunningApplication& a) { return a.pid == pid; });
    if (!running || activationRefused_.contains(pid)) return false;

    auto owned = [&](const WindowEntry& w) { return integerField(w.entry, kCGWindowOwnerPID) == std::int64_t{pid}; };
    if (options & NSApplicationActivateAllWindows) {
      std::stable_partition(windows_.begin(), windows_.end(), owned);
    } else if (auto front = std::find_if(windows_.begin(), windows_.end(), owned); front != windows_.end()) {
      std::rotate(windows_.begin(), front, front + 1);
    }

    if (auto app = appElements_.find(pid); app != appElements_.end()) {
      Attribute& focused = nodes_[kSystemWideElement].attributes["AXFocusedApplication"];
      focused.value = CFValue(Element::make(app->second, pid));
      focused.error = AXError::Success;
    }
  }
  activateApplication(pid);
  return true;
}

}  // namespace platform::sim
