#include "platform/sim/main_queue_timer.hpp"

#include <algorithm>
#include <chrono>

namespace platform::sim {

MainQueueTimer::MainQueueTimer(std::function<double()> now, std::function<void(std::function<void()>)> enqueue)
    : now_(std::move(now)), enqueue_(std::move(enqueue)) {}

MainQueueTimer::~MainQueueTimer() {
  {
    std::scoped_lock lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MainQueueTimer::schedule(double deadline, std::function<void()> task, bool realClock) {
  {
    std::scoped_lock lock(mutex_);
    entries_.push_back(Entry{deadline, nextOrder_++, std::move(task)});
    if (realClock) {
      watching_ = true;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
  }
  cv_.notify_all();
}

void MainQueueTimer::releaseDue(double now) {
  std::vector<Entry> due;
  {
    std::scoped_lock lock(mutex_);
    auto split =
        std::stable_partition(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.deadline > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
    entries_.erase(split, entries_.end());
  }
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
  });
  for (auto& e : due) enqueue_(std::move(e.task));
}

std::size_t MainQueueTimer::waiting() const {
  std::scoped_lock lock(mutex_);
  return entries_.size();
}

void MainQueueTimer::clear() {
  std::scoped_lock lock(mutex_);
  entries_.clear();
}

void MainQueueTimer::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!watching_ || entries_.empty()) {
      cv_.wait(lock);
      continue;
    }
    double earliest = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                        return a.deadline < b.deadline;
                      })->deadline;
    lock.unlock();
    double now = now_();
    if (now >= earliest) {
      releaseDue(now);
      lock.lock();
      continue;
    }
    lock.lock();
    cv_.wait_for(lock, std::chrono::duration<double>(earliest - now));
  }
}

}  // namespace platform::sim
