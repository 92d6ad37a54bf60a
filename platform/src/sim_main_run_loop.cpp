#include "platform/sim/main_run_loop.hpp"

#include <algorithm>
#include <cmath>

namespace platform::sim {

namespace {
// NSTimer's shortest interval.
constexpr double kMinimumInterval = 0.0001;
}  // namespace

std::vector<TimerInfo> SimMainRunLoop::timers() const {
  std::scoped_lock lock(mutex_);
  std::vector<TimerInfo> out;
  for (const auto& [token, t] : timers_) out.push_back({token, t.interval, t.fired});
  return out;
}

RunLoopTimerToken SimMainRunLoop::addRepeatingTimer(double intervalSeconds, std::function<void()> block) {
  double interval = std::max(intervalSeconds, kMinimumInterval);
  RunLoopTimerToken token;
  {
    std::scoped_lock lock(mutex_);
    token = next_++;
    timers_[token] = Timer{interval, std::move(block), 0};
  }
  double deadline = now_() + interval;
  at_(deadline, [this, token, deadline] { fire(token, deadline); });
  return token;
}

void SimMainRunLoop::invalidateTimer(RunLoopTimerToken timer) {
  std::scoped_lock lock(mutex_);
  timers_.erase(timer);
}

void SimMainRunLoop::fire(RunLoopTimerToken token, double deadline) {
  std::function<void()> block;
  double interval;
  {
    std::scoped_lock lock(mutex_);
    auto it = timers_.find(token);
    if (it == timers_.end()) return;
    ++it->second.fired;
    block = it->second.block;
    interval = it->second.interval;
  }
  // Missed firings are skipped, not made up: the next deadline is the first
  // one in the future.
  double now = now_();
  double next = deadline + interval;
  if (next <= now) next = deadline + (std::floor((now - deadline) / interval) + 1) * interval;
  if (next <= now) next = now + interval;
  at_(next, [this, token, next] { fire(token, next); });
  block();
}

}  // namespace platform::sim
