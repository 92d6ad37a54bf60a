#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>

#include "globewatch/fn_key_filter.hpp"
#include "globewatch/fn_key_report.hpp"
#include "platform/services.hpp"

namespace globewatch {

// Runs the Fn-key event tap on a thread of its own with its own run loop.
// `start` and `stop` may be called from any thread, but not at once.
class FnKeyMonitor {
 public:
  enum class StartResult {
    Watching,
    // The thread could not be made.
    ThreadFailed,
    // The thread ran but could not make the tap (it needs Accessibility
    // trust); it ends by itself, and `stop` still has to join it.
    TapFailed,
  };

  FnKeyMonitor(platform::Services& services, ReportFunction report);
  ~FnKeyMonitor();
  FnKeyMonitor(const FnKeyMonitor&) = delete;
  FnKeyMonitor& operator=(const FnKeyMonitor&) = delete;

  // Starts the monitor thread and waits until its tap watches or it gave up.
  StartResult start();
  // Stops the monitor's run loop and joins its thread: no report is made
  // once it returns. Does nothing when no thread was started.
  void stop();

 private:
  static void* threadBody(void* self);
  void monitorEvents();

  platform::Services& services_;
  // Used by the monitor thread alone while it runs.
  FnKeyFilter filter_;

  pthread_t monitorThread_{};
  bool monitorThreadStarted_ = false;

  // The start handshake; `monitorLoop_` is set when the tap watches.
  std::mutex readyMutex_;
  std::condition_variable readyCondition_;
  bool monitorReady_ = false;
  platform::RunLoop monitorLoop_;
};

}  // namespace globewatch
