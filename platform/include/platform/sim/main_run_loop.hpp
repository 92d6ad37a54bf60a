#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/main_run_loop.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

struct TimerInfo {
  RunLoopTimerToken token = 0;
  double interval = 0;
  std::size_t fired = 0;
};

// The simulated main run loop's timers: each firing is a main-queue task at
// the timer's next deadline, so timers follow the desktop's clock (virtual or
// real) and run on the main thread.
class SimMainRunLoop final : public MainRunLoop {
 public:
  // `now` reads the desktop's uptime; `at` queues a task on the main queue
  // once the uptime reaches a deadline.
  SimMainRunLoop(std::function<double()> now, std::function<void(double, std::function<void()>)> at)
      : now_(std::move(now)), at_(std::move(at)) {}

  // The timers not invalidated, in the order they were added.
  std::vector<TimerInfo> timers() const;

  RunLoopTimerToken addRepeatingTimer(double intervalSeconds, std::function<void()> block) override;
  void invalidateTimer(RunLoopTimerToken timer) override;

 private:
  struct Timer {
    double interval = 0;
    std::function<void()> block;
    std::size_t fired = 0;
  };
  void fire(RunLoopTimerToken token, double deadline);

  std::function<double()> now_;
  std::function<void(double, std::function<void()>)> at_;
  mutable std::mutex mutex_;
  std::map<RunLoopTimerToken, Timer> timers_;
  RunLoopTimerToken next_ = 1;
};

}  // namespace platform::sim
