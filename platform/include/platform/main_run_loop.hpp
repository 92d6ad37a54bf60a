#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using RunLoopTimerToken = std::uint64_t;

// Timers of the main run loop (NSTimer), served on the main thread.
class MainRunLoop {
 public:
  virtual ~MainRunLoop() = default;

  // A repeating block timer (timerWithTimeInterval:repeats:YES block:) added to
  // the main run loop in the common modes. Like NSTimer it does not catch up:
  // after a long pause it fires once and goes on from there.
  virtual RunLoopTimerToken addRepeatingTimer(double intervalSeconds, std::function<void()> block) = 0;
  // invalidate: the timer never fires again.
  virtual void invalidateTimer(RunLoopTimerToken timer) = 0;
};

}  // namespace platform
