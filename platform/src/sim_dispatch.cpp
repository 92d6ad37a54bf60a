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

bool Desktop::syncMain(std::function<void()> task) {
  // The task would wait behind the caller itself.
  if (platform::isMainThread()) return false;
  // Whichever comes first decides: the main thread taking the task up, or
  // the queue's server going away before it did. A task under way is waited
  // for, since the thread running it is still serving.
  struct Handoff {
    bool taken = false;
    bool done = false;
    bool abandoned = false;
    std::function<void()> task;
  };
  auto handoff = std::make_shared<Handoff>();
  handoff->task = std::move(task);
  {
    std::scoped_lock lock(serveMutex_);
    if (!mainQueueServed_) return false;
  }
  asyncMain([this, handoff] {
    {
      std::scoped_lock lock(serveMutex_);
      if (handoff->abandoned) return;
      handoff->taken = true;
    }
    handoff->task();
    {
      std::scoped_lock lock(serveMutex_);
      handoff->done = true;
    }
    serveChanged_.notify_all();
  });
  std::unique_lock lock(serveMutex_);
  serveChanged_.wait(lock, [&] { return handoff->done || (!mainQueueServed_ && !handoff->taken); });
  if (handoff->done) return true;
  handoff->abandoned = true;
  return false;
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

void Desktop::setMainQueueServed(bool served) {
  {
    std::scoped_lock lock(serveMutex_);
    mainQueueServed_ = served;
  }
  serveChanged_.notify_all();
}

bool Desktop::mainQueueServed() const {
  std::scoped_lock lock(serveMutex_);
  return mainQueueServed_;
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
