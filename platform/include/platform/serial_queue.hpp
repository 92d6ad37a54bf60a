#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A serial dispatch queue (dispatch_queue_create with a serial attribute):
// tasks run one at a time, in order, on a thread of the queue's own. A queue
// that is let go still runs the tasks already given to it.
class SerialQueue {
 public:
  static std::shared_ptr<SerialQueue> create(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  void async(std::function<void()> task);

  struct State;

 private:
  explicit SerialQueue(std::string label);
  std::string label_;
  std::shared_ptr<State> state_;
};

}  // namespace platform
