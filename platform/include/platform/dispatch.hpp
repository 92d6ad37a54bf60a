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
  // Runs the task on the main thread and waits for it (dispatch_sync on the
  // main queue) for as long as the main queue is served: a busy main thread
  // is waited for, however long it takes. True once the task has run. False
  // at once when nobody serves the main queue, and as soon as its server goes
  // away while the caller waits (a host that exits): then the task never
  // runs, so it may refer to the caller's locals. Called on the main thread
  // itself it would wait for itself: false at once.
  virtual bool syncMain(std::function<void()> task) = 0;
  // dispatch_after on the main queue: the task joins the queue once `seconds`
  // of uptime have passed.
  virtual void afterMain(double seconds, std::function<void()> task) = 0;
  virtual bool isMainThread() = 0;
  virtual std::unique_ptr<Semaphore> createSemaphore(long value) = 0;
};

}  // namespace platform
