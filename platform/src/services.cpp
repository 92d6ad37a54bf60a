#include "platform/services.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "platform/sim/desktop.hpp"

namespace platform {

namespace {

// One per process, here rather than in a module: every module loaded into the
// process links this library once, so all of them see one waker and one
// retirement. Its lock is taken before the desktop's own, so that whether the
// queue is served always follows the waker.
struct Waker {
  std::mutex mutex;
  MainQueueWaker wake = nullptr;
  void* context = nullptr;
  bool retired = false;
};

Waker& waker() {
  static Waker w;
  return w;
}

}  // namespace

bool isMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

bool setMainQueueWaker(MainQueueWaker wake, void* context) {
  Waker& w = waker();
  std::scoped_lock lock(w.mutex);
  if (w.retired) return false;
  w.wake = wake;
  w.context = context;
  sim::shared().setMainQueueServed(wake != nullptr);
  return true;
}

void retireMainQueue() {
  Waker& w = waker();
  std::scoped_lock lock(w.mutex);
  w.retired = true;
  w.wake = nullptr;
  w.context = nullptr;
  sim::shared().setMainQueueServed(false);
}

bool mainQueueRetired() {
  Waker& w = waker();
  std::scoped_lock lock(w.mutex);
  return w.retired;
}

RetireHookKeeping& retireHookKeeping() {
  // Beside the waker, for the same reason; only the main thread touches it.
  static RetireHookKeeping keeping;
  return keeping;
}

bool mainQueueAttached() {
  Waker& w = waker();
  std::scoped_lock lock(w.mutex);
  return w.wake != nullptr;
}

std::size_t serviceMainQueue() { return sim::shared().pumpMainQueue(); }

Services& services() { return sim::shared().services(); }

namespace sim {

Desktop& shared() {
  // Never destroyed: threads of the host may still call in while the process
  // ends.
  static Desktop* desktop = [] {
    auto d = std::make_unique<Desktop>();
    d->setMainQueueListener([] {
      Waker& w = waker();
      std::scoped_lock lock(w.mutex);
      if (w.wake) w.wake(w.context);
    });
    return d.release();
  }();
  return *desktop;
}

}  // namespace sim

}  // namespace platform
