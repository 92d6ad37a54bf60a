#include <atomic>
#include <chrono>
#include <memory>

#include "platform/sim/desktop.hpp"

namespace platform::sim {

namespace {
// How long a timed wait under the virtual clock waits for real before it
// counts its time-out as passed: long enough for a completion that is already
// on its way even on a loaded machine, short enough that the few tests of
// real time-outs stay quick.
constexpr auto kVirtualWaitGrace = std::chrono::milliseconds(1000);
}  // namespace

class Desktop::SimSemaphore final : public Semaphore {
 public:
  SimSemaphore(Desktop& desktop, long value) : desktop_(desktop), value_(value) {}

  void signal() override {
    {
      std::scoped_lock lock(mutex_);
      ++value_;
    }
    cv_.notify_one();
  }

  bool wait(double timeoutSeconds) override {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return value_ > 0; };
    bool got;
    if (desktop_.virtualClock()) {
      got = cv_.wait_for(lock, kVirtualWaitGrace, ready);
      if (!got) desktop_.advanceClock(timeoutSeconds);
    } else {
      got = cv_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), ready);
    }
    if (got) --value_;
    return got;
  }

 private:
  Desktop& desktop_;
  std::mutex mutex_;
  std::condition_variable cv_;
  long value_;
};

void Desktop::asyncMain(std::function<void()> task) {
  std::function<void()> listener;
  {
    std::scoped_lock lock(mutex_);
    mainQueue_.push_back(std::move(task));
    listener = mainListener_;
  }
  if (listener) listener();
}

bool Desktop::syncMain(double timeoutSeconds, std::function<void()> task) {
  // The task would wait behind the caller itself.
  if (platform::isMainThread()) return false;
  // Whichever comes first decides: the main thread taking the task up, or the
  // caller giving up on it.
  enum : int { kQueued, kRunning, kAbandoned };
  struct Handoff {
    std::atomic<int> state{kQueued};
    std::function<void()> task;
    std::unique_ptr<Semaphore> ran;
  };
  auto handoff = std::make_shared<Handoff>();
  handoff->task = std::move(task);
  handoff->ran = createSemaphore(0);
  asyncMain([handoff] {
    int queued = kQueued;
    if (!handoff->state.compare_exchange_strong(queued, kRunning)) return;
    handoff->task();
    handoff->ran->signal();
  });
  if (handoff->ran->wait(timeoutSeconds)) return true;
  int queued = kQueued;
  if (handoff->state.compare_exchange_strong(queued, kAbandoned)) return false;
  // The main thread took the task up just as the time ran out; it is under
  // way, so its end is near.
  while (!handoff->ran->wait(timeoutSeconds)) {
  }
  return true;
}

std::size_t Desktop::pumpMainQueue() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::scoped_lock lock(mutex_);
      if (mainQueue_.empty()) return ran;
      task = std::move(mainQueue_.front());
      mainQueue_.pop_front();
    }
    task();
    ++ran;
  }
}

std::size_t Desktop::pendingMainTasks() const {
  std::scoped_lock lock(mutex_);
  return mainQueue_.size();
}

void Desktop::setMainQueueListener(std::function<void()> listener) {
  std::scoped_lock lock(mutex_);
  mainListener_ = std::move(listener);
}

bool Desktop::isMainThread() { return platform::isMainThread(); }

void Desktop::sleepFor(double seconds) {
  if (!(seconds > 0)) return;
  if (virtualClock()) {
    advanceClock(seconds);
    // Lets threads that wait for this one's progress run, as a real sleep would.
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::unique_ptr<Semaphore> Desktop::createSemaphore(long value) { return std::make_unique<SimSemaphore>(*this, value); }

}  // namespace platform::sim
