#pragma once

#include <functional>
#include <memory>

namespace platform {

// The objects behind the references; only the stand-in knows them.
struct CFRunLoopObject;
struct CFRunLoopSourceObject;

// A thread's run loop (CFRunLoopRef). Copies share one run loop, as retained
// references do; the loop lives as long as its thread or a copy.
class RunLoop {
 public:
  RunLoop() = default;
  explicit RunLoop(std::shared_ptr<CFRunLoopObject> object) : object_(std::move(object)) {}
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const RunLoop& other) const { return object_ == other.object_; }
  const std::shared_ptr<CFRunLoopObject>& object() const { return object_; }

 private:
  std::shared_ptr<CFRunLoopObject> object_;
};

// A run-loop source (CFRunLoopSourceRef), shared like a run loop.
class RunLoopSource {
 public:
  RunLoopSource() = default;
  explicit RunLoopSource(std::shared_ptr<CFRunLoopSourceObject> object) : object_(std::move(object)) {}
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const RunLoopSource& other) const { return object_ == other.object_; }
  const std::shared_ptr<CFRunLoopSourceObject>& object() const { return object_; }

 private:
  std::shared_ptr<CFRunLoopSourceObject> object_;
};

// Core Foundation run loops. Sources and blocks are added in the common modes
// (kCFRunLoopCommonModes), the only modes the callers use.
class RunLoops {
 public:
  virtual ~RunLoops() = default;

  // CFRunLoopGetCurrent: the calling thread's run loop, made on first use.
  virtual RunLoop getCurrent() = 0;
  // CFRunLoopRun: serves the calling thread's run loop until it is stopped;
  // returns at once when the loop has no source.
  virtual void run() = 0;
  // CFRunLoopStop: the loop's current (or next) run returns.
  virtual void stop(const RunLoop& loop) = 0;
  // CFRunLoopWakeUp.
  virtual void wakeUp(const RunLoop& loop) = 0;
  // CFRunLoopPerformBlock: the block runs on the loop's thread the next time
  // the loop wakes; it does not wake the loop.
  virtual void performBlock(const RunLoop& loop, std::function<void()> block) = 0;
  // CFRunLoopAddSource and CFRunLoopRemoveSource.
  virtual void addSource(const RunLoop& loop, const RunLoopSource& source) = 0;
  virtual void removeSource(const RunLoop& loop, const RunLoopSource& source) = 0;
};

}  // namespace platform
