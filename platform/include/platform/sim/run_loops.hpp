#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/run_loops.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// The simulated run loops: every thread has its own, served by `run` on that
// thread. The stand-in's services make sources that perform on the thread of
// the loop they are added to once they are signalled (an event tap's port when
// an event reaches it).
class SimRunLoops final : public RunLoops {
 public:
  SimRunLoops();

  // A source whose `perform` runs on its loop's thread after each signal.
  RunLoopSource createSource(std::function<void()> perform);
  // Marks the source signalled and wakes its loop, as a message arriving on a
  // port does; a source in no loop performs once it is added to one.
  void signal(const RunLoopSource& source);
  // CFRunLoopSourceInvalidate: the source leaves its loop and never performs
  // again.
  void invalidateSource(const RunLoopSource& source);

  RunLoop getCurrent() override;
  void run() override;
  void stop(const RunLoop& loop) override;
  void wakeUp(const RunLoop& loop) override;
  void performBlock(const RunLoop& loop, std::function<void()> block) override;
  void addSource(const RunLoop& loop, const RunLoopSource& source) override;
  void removeSource(const RunLoop& loop, const RunLoopSource& source) override;

 private:
  // Tells this instance's loops apart from another's in a thread's registry.
  const std::uint64_t instance_;
  // Guards every loop and source of this instance.
  std::mutex mutex_;
};

}  // namespace platform::sim
