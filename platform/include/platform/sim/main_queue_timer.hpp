#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// Main-queue tasks that wait for an uptime deadline (dispatch_after). Due
// tasks are handed to `enqueue`. Under the virtual clock the desktop releases
// them when its clock moves; under the real clock a thread of the timer's own
// wakes for them, so nobody has to poll.
class MainQueueTimer {
 public:
  MainQueueTimer(std::function<double()> now, std::function<void(std::function<void()>)> enqueue);
  ~MainQueueTimer();
  MainQueueTimer(const MainQueueTimer&) = delete;
  MainQueueTimer& operator=(const MainQueueTimer&) = delete;

  // `realClock`: whether the deadline is on the real clock, so the thread
  // must watch it.
  void schedule(double deadline, std::function<void()> task, bool realClock);
  // Hands every task whose deadline is at or before `now` to the queue, in
  // deadline order (first scheduled first among equals).
  void releaseDue(double now);
  std::size_t waiting() const;
  // Drops every waiting task: their deadlines belong to a clock that is gone.
  void clear();

 private:
  struct Entry {
    double deadline;
    std::uint64_t order;
    std::function<void()> task;
  };
  void run();

  std::function<double()> now_;
  std::function<void(std::function<void()>)> enqueue_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 0;
  bool watching_ = false;  // some entry is on the real clock
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace platform::sim
