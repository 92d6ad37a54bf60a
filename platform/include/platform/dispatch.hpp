#pragma once

#include <functional>
#include <memory>

namespace platform {

// A dispatch semaphore.
class Semaphore {
 public:
  virtual ~Semaphore() = default;
  virtual void signal() = 0;
  // dispatch_semaphore_wait with a time-out in seconds; false when it ran out.
  virtual bool wait(double timeoutSeconds) = 0;
};

// Dispatch queues. The main queue is a FIFO served on the main thread (the
// process's first thread).
class Dispatch {
 public:
  virtual ~Dispatch() = default;

  virtual void asyncMain(std::function<void()> task) = 0;
  // dispatch_sync on the main queue: runs the task on the main thread and
  // waits until it has run. Called on the main thread itself it never
  // returns, so the system stops the process instead.
  virtual void syncMain(std::function<void()> task) = 0;
  // dispatch_after on the main queue: the task joins the queue once `seconds`
  // of uptime have passed.
  virtual void afterMain(double seconds, std::function<void()> task) = 0;
  virtual bool isMainThread() = 0;
  virtual std::unique_ptr<Semaphore> createSemaphore(long value) = 0;
};

}  // namespace platform
