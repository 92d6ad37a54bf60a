#include "platform/serial_queue.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/sim/screen_capture.hpp"

namespace platform {

namespace {

// Tasks given to any serial queue and not yet finished, so that tests can
// wait until every asynchronous answer has been delivered.
struct Tracker {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t pending = 0;
};

Tracker& tracker() {
  static Tracker* t = new Tracker;  // never destroyed: queue threads outlive statics
  return *t;
}

}  // namespace

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool closing = false;
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

std::shared_ptr<SerialQueue> SerialQueue::create(std::string label) {
  std::shared_ptr<SerialQueue> queue(new SerialQueue(std::move(label)));
  std::thread([state = queue->state_] {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->closing || !state->tasks.empty(); });
        if (state->tasks.empty()) return;
        task = std::move(state->tasks.front());
        state->tasks.pop_front();
      }
      task();
      task = nullptr;  // what the task held goes before it counts as done
      Tracker& t = tracker();
      {
        std::scoped_lock lock(t.mutex);
        --t.pending;
      }
      t.idle.notify_all();
    }
  }).detach();
  return queue;
}

SerialQueue::~SerialQueue() {
  {
    std::scoped_lock lock(state_->mutex);
    state_->closing = true;
  }
  state_->wake.notify_all();
}

void SerialQueue::async(std::function<void()> task) {
  {
    Tracker& t = tracker();
    std::scoped_lock lock(t.mutex);
    ++t.pending;
  }
  {
    std::scoped_lock lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

namespace sim {

bool settleQueues(double timeoutSeconds) {
  Tracker& t = tracker();
  std::unique_lock lock(t.mutex);
  return t.idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return t.pending == 0; });
}

}  // namespace sim

}  // namespace platform
