#include "platform/services.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "platform/sim/desktop.hpp"

namespace platform {

namespace {

struct Waker {
  std::mutex mutex;
  MainQueueWaker wake = nullptr;
  void* context = nullptr;
};

Waker& waker() {
  static Waker w;
  return w;
}

}  // namespace

bool isMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

void setMainQueueWaker(MainQueueWaker wake, void* context) {
  Waker& w = waker();
  {
    std::scoped_lock lock(w.mutex);
    w.wake = wake;
    w.context = context;
  }
  sim::shared().setMainQueueServed(wake != nullptr);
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
