#include "globewatch/fn_key_monitor.hpp"

#include <optional>
#include <utility>

namespace globewatch {

FnKeyMonitor::FnKeyMonitor(platform::Services& services, ReportFunction report)
    : services_(services), filter_(services, std::move(report)) {}

FnKeyMonitor::~FnKeyMonitor() { stop(); }

void* FnKeyMonitor::threadBody(void* self) {
  static_cast<FnKeyMonitor*>(self)->monitorEvents();
  return nullptr;
}

FnKeyMonitor::StartResult FnKeyMonitor::start() {
  {
    std::scoped_lock lock(readyMutex_);
    monitorReady_ = false;
  }
  if (pthread_create(&monitorThread_, nullptr, &FnKeyMonitor::threadBody, this) != 0) {
    return StartResult::ThreadFailed;
  }
  monitorThreadStarted_ = true;
  std::unique_lock lock(readyMutex_);
  readyCondition_.wait(lock, [&] { return monitorReady_; });
  return monitorLoop_ ? StartResult::Watching : StartResult::TapFailed;
}

void FnKeyMonitor::stop() {
  if (!monitorThreadStarted_) return;
  platform::RunLoop loop;
  {
    std::scoped_lock lock(readyMutex_);
    loop = monitorLoop_;
  }
  if (loop) {
    // Stopped from its own thread, between two callbacks.
    platform::RunLoops& runLoops = services_.runLoops;
    runLoops.performBlock(loop, [&runLoops] { runLoops.stop(runLoops.getCurrent()); });
    runLoops.wakeUp(loop);
  }
  pthread_join(monitorThread_, nullptr);
  monitorThreadStarted_ = false;
  std::scoped_lock lock(readyMutex_);
  monitorLoop_ = platform::RunLoop();
}

void FnKeyMonitor::monitorEvents() {
  platform::RunLoop loop = services_.runLoops.getCurrent();
  std::optional<platform::EventTap> tap = services_.eventTaps.tapCreate(
      platform::kCGHIDEventTap, platform::CGEventTapPlacement::HeadInsert, platform::CGEventTapOptions::Default,
      FnKeyFilter::kEventMask,
      [this](platform::CGEventTapProxy proxy, platform::CGEventType type, const platform::Event& event) {
        return filter_.onEvent(proxy, type, event);
      });
  std::optional<platform::RunLoopSource> source;
  if (tap) {
    filter_.setTap(*tap);
    source = services_.eventTaps.createRunLoopSource(*tap);
    if (source) {
      services_.runLoops.addSource(loop, *source);
      services_.eventTaps.tapEnable(*tap, true);
    }
  }
  {
    std::scoped_lock lock(readyMutex_);
    if (source) monitorLoop_ = loop;
    monitorReady_ = true;
  }
  readyCondition_.notify_all();
  if (source) services_.runLoops.run();
  if (tap) {
    services_.eventTaps.tapEnable(*tap, false);
    if (source) services_.runLoops.removeSource(loop, *source);
    services_.eventTaps.invalidate(*tap);
  }
  filter_.clear();
}

}  // namespace globewatch
