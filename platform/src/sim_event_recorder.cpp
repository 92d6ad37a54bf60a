#include "platform/sim/event_recorder.hpp"

#include "platform/services.hpp"

namespace platform::sim {

void EventRecorder::reset() {
  std::scoped_lock lock(mutex_);
  sourceFails_ = false;
  keyDownFails_ = false;
  keyUpFails_ = false;
  posted_.clear();
}

void EventRecorder::setEventSourceCreationFails(bool fails) {
  std::scoped_lock lock(mutex_);
  sourceFails_ = fails;
}

void EventRecorder::setKeyboardEventCreationFails(bool keyDown, bool fails) {
  std::scoped_lock lock(mutex_);
  (keyDown ? keyDownFails_ : keyUpFails_) = fails;
}

std::vector<PostedEvent> EventRecorder::posted() const {
  std::scoped_lock lock(mutex_);
  return posted_;
}

void EventRecorder::clearPosted() {
  std::scoped_lock lock(mutex_);
  posted_.clear();
}

std::optional<EventSource> EventRecorder::createEventSource(CGEventSourceStateID stateID) {
  std::scoped_lock lock(mutex_);
  if (sourceFails_) return std::nullopt;
  EventSource source;
  source.stateID = stateID;
  // Shared sources report the state they stand for; a private one its own.
  source.sourceStateID = stateID == kCGEventSourceStatePrivate ? 1000 + nextSourceState_++ : stateID;
  return source;
}

std::optional<Event> EventRecorder::createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) {
  std::scoped_lock lock(mutex_);
  if (keyDown ? keyDownFails_ : keyUpFails_) return std::nullopt;
  Event event;
  event.type = keyDown ? CGEventType::KeyDown : CGEventType::KeyUp;
  event.keyCode = virtualKey;
  if (source) {
    event.sourceStateID = source->sourceStateID;
    event.sourceUserData = source->userData;
  } else {
    event.sourceStateID = kCGEventSourceStateHIDSystemState;
  }
  return event;
}

void EventRecorder::post(CGEventTapLocation tap, const Event& event) {
  PostedEvent p{tap, event, std::this_thread::get_id(), platform::isMainThread()};
  std::scoped_lock lock(mutex_);
  posted_.push_back(std::move(p));
}

}  // namespace platform::sim
