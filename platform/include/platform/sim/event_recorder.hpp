#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "platform/events.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// One posted event as the stand-in received it.
struct PostedEvent {
  CGEventTapLocation tap = kCGHIDEventTap;
  Event event;
  std::thread::id thread;
  bool mainThread = false;
};

// The simulated event services: creation can be made to fail, and every
// posted event is recorded.
class EventRecorder final : public Events {
 public:
  void reset();
  void setEventSourceCreationFails(bool fails);
  // Makes the creation of key-down (or key-up) keyboard events fail.
  void setKeyboardEventCreationFails(bool keyDown, bool fails);
  std::vector<PostedEvent> posted() const;
  void clearPosted();

  std::optional<EventSource> createEventSource(CGEventSourceStateID stateID) override;
  std::optional<Event> createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) override;
  void post(CGEventTapLocation tap, const Event& event) override;

 private:
  mutable std::mutex mutex_;
  bool sourceFails_ = false;
  bool keyDownFails_ = false;
  bool keyUpFails_ = false;
  std::int64_t nextSourceState_ = 1;
  std::vector<PostedEvent> posted_;
};

}  // namespace platform::sim
