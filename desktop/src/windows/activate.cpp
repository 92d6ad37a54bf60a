#include "windows/activate.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "core/process_start_time.hpp"
#include "observe/foreground_window.hpp"
#include "reading/ax_reader.hpp"
#include "reading/window_list.hpp"
#include "windows/observed_window.hpp"

namespace deskpilot {

using platform::CFValue;
using platform::Element;
using support::json::Value;

namespace {

constexpr float kActivationTimeout = 1.0f;

// The state of one activation.
class Activation {
 public:
  // `ended`: the observed process no longer runs under the pid, so nothing
  // is asked of the application, which may now be another program.
  Activation(const Desk& desk, std::uint64_t requestId, pid_t pid, bool ended, std::string target)
      : desk_(desk),
        ax_(desk.services.accessibility),
        reader_(desk.services.accessibility, desk.services.processInfo),
        requestId_(requestId),
        pid_(pid),
        ended_(ended),
        target_(std::move(target)) {}

  Value run(std::optional<Element> window) {
    window_ = std::move(window);
    app_ = ax_.createApplication(pid_);
    (void)ax_.setMessagingTimeout(app_, kActivationTimeout);
    if (window_) (void)ax_.setMessagingTimeout(*window_, kActivationTimeout);
    running_ = !ended_ && desk_.services.workspace.runningApplication(pid_).has_value();
    systemWide_ = ax_.createSystemWide();
    (void)ax_.setMessagingTimeout(systemWide_, kActivationTimeout);

    platform::ProcessInfo& clock = desk_.services.processInfo;
    // On the uptime clock, which a change of the wall clock cannot stretch.
    double deadline = clock.systemUptime() + kActivationSeconds;
    if (!(clock.systemUptime() < deadline)) return notInFront();
    for (int pass = 0;; ++pass) {
      if (cancelled()) return cancelledResult();
      if (pass % kActivationRepeatPasses == 0 && !bringForward()) return cancelledResult();
      if (inFront()) return support::json::Object{{"outcome", "ok"}};
      clock.sleepFor(kActivationPollSeconds);
      if (!(clock.systemUptime() < deadline)) return notInFront();
    }
  }

 private:
  static Value notInFront() { return failed(kCodeActivationFailed, kNotInFrontAfterActivation); }

  bool cancelled() { return desk_.registry.isCancelled(requestId_); }

  // The six requests that bring the window forward; what they answer does
  // not matter, only whether the window comes to the front. False when the
  // request was cancelled on the way.
  bool bringForward() {
    platform::Workspace& workspace = desk_.services.workspace;
    if (cancelled()) return false;
    if (running_) {
      auto app = workspace.runningApplication(pid_);
      if (app && app->hidden) (void)workspace.unhide(pid_);
    }
    if (cancelled()) return false;
    if (window_) (void)ax_.setAttributeValue(*window_, "AXMinimized", CFValue(false));
    if (cancelled()) return false;
    if (window_) (void)ax_.performAction(*window_, "AXRaise");
    if (cancelled()) return false;
    if (window_) (void)ax_.setAttributeValue(*window_, "AXMain", CFValue(true));
    if (cancelled()) return false;
    if (!ended_) (void)ax_.setAttributeValue(app_, "AXFrontmost", CFValue(true));
    if (cancelled()) return false;
    if (running_) (void)workspace.activateWithOptions(pid_, 0);
    return true;
  }

  bool inFront() {
    std::vector<OnScreenWindow> windows = onScreenWindows(desk_.services.windowServer, desk_.cursors);
    if (windows.empty()) return false;
    const OnScreenWindow& front = windows.front();
    // The frontmost window as the window server and accessibility focus agree.
    if (desk_.registry.publicWindowId(serverWindowId(front.id)) == target_) {
      auto foreground = foregroundWindow(desk_, reader_, windows, systemWide_, std::nullopt).first;
      if (foreground == target_) return true;
    }
    // A window known only through accessibility: its application owns the
    // frontmost window, whose bounds are the focused window's frame.
    if (!target_.starts_with("ax") || !window_ || front.pid != pid_) return false;
    auto frameNow = reader_.readFrame(*window_, std::nullopt);
    auto focused = ax_.copyAttributeValue(app_, "AXFocusedWindow");
    if (!focused || !focused->isElement() || !(focused->element() == *window_)) return false;
    return frameNow && near(front.bounds, *frameNow);
  }

  const Desk& desk_;
  platform::Accessibility& ax_;
  AXReader reader_;
  std::uint64_t requestId_;
  pid_t pid_;
  bool ended_;
  std::string target_;  // the alias-resolved public id of the window
  std::optional<Element> window_;
  Element app_;
  Element systemWide_;
  bool running_ = false;
};

}  // namespace

std::optional<ActivateRequest> ActivateRequest::fromJson(const Value& value) {
  ActivateRequest r;
  decoding::Fields f(value);
  f.required("observationId", r.observationId);
  f.required("windowId", r.windowId);
  if (!f.ok()) return std::nullopt;
  return r;
}

Value activate(const Desk& desk, const ActivateRequest& request, std::uint64_t requestId) {
  Registry& registry = desk.registry;
  if (!desk.services.accessibility.isProcessTrusted()) return accessibilityMissing();
  if (registry.isCancelled(requestId)) return cancelledResult();
  auto observation = registry.observation(request.observationId);
  if (!observation) return failed(kWindowNotInObservation);
  // Only a window whose owner the observation recorded can be activated.
  auto owner = findObservedWindow(registry, observation->pids, request.windowId);
  if (owner == observation->pids.end()) return failed(kWindowNotInObservation);
  pid_t pid = owner->second;
  // A pid that another process took over after the observation: the
  // observed application has ended, whatever now runs under its pid.
  auto start = observation->processStarts.find(pid);
  bool ended =
      start != observation->processStarts.end() && !isSameProcess(desk.services.processInfo, pid, start->second);

  // The window of an ended process went with it.
  std::optional<Element> window;
  if (!ended) {
    if (auto it = observation->windows.find(owner->first); it != observation->windows.end()) {
      window = it->second;
    } else {
      window = registry.windowRef(request.windowId, pid);
    }
  }
  Activation activation(desk, requestId, pid, ended, registry.publicWindowId(request.windowId));
  return activation.run(std::move(window));
}

}  // namespace deskpilot
