#include <optional>

#include "event_objects.hpp"
#include "platform/sim/event_recorder.hpp"

// The session's side of the event stream: what reaches it after the HID-level
// taps, the HID system state's keys, and event copies.
namespace platform::sim {

namespace {

// The flag that a modifier key's flag-change event sets while the key is down.
std::optional<CGEventFlags> modifierFlagOfKey(std::int64_t keyCode) {
  switch (keyCode) {
    case 54:  // right command
    case 55:
      return kCGEventFlagMaskCommand;
    case 56:
    case 60:  // right shift
      return kCGEventFlagMaskShift;
    case 58:
    case 61:  // right option
      return kCGEventFlagMaskAlternate;
    case 59:
    case 62:  // right control
      return kCGEventFlagMaskControl;
    case 63:  // Fn
      return kCGEventFlagMaskSecondaryFn;
    default:
      return std::nullopt;
  }
}

}  // namespace

void EventRecorder::setHidTaps(HidTaps taps) {
  std::scoped_lock lock(mutex_);
  hidTaps_ = std::move(taps);
}

void EventRecorder::continueEventStream(const StreamEvent& event) {
  StreamListener listener;
  {
    std::scoped_lock lock(mutex_);
    stream_.push_back(event);
    listener = listener_;
  }
  if (listener) listener(event.event, event.event.subtype, event.toThisApplication);
}

std::vector<StreamEvent> EventRecorder::streamEvents() const {
  std::scoped_lock lock(mutex_);
  return stream_;
}

void EventRecorder::clearStreamEvents() {
  std::scoped_lock lock(mutex_);
  stream_.clear();
}

void EventRecorder::followKeyStateLocked(const EventRecord& event) {
  std::int64_t key = event.field(kCGKeyboardEventKeycode);
  bool down = false;
  switch (event.type) {
    case CGEventType::KeyDown:
      down = true;
      break;
    case CGEventType::KeyUp:
      break;
    case CGEventType::FlagsChanged: {
      auto flag = modifierFlagOfKey(key);
      if (!flag) return;
      down = (event.flags & *flag) != 0;
      break;
    }
    default:
      return;
  }
  if (down) {
    keysDown_.insert(key);
  } else {
    keysDown_.erase(key);
  }
}

bool EventRecorder::keyState(CGEventSourceStateID stateID, CGKeyCode key) {
  if (stateID == kCGEventSourceStatePrivate) return false;
  std::scoped_lock lock(mutex_);
  return keysDown_.contains(key);
}

std::optional<Event> EventRecorder::createCopy(const Event& event) {
  if (!event) return std::nullopt;
  {
    std::scoped_lock lock(mutex_);
    if (fails_[EventCreation::Copy]) return std::nullopt;
  }
  return eventFrom(event.ref()->record);
}

std::int16_t EventRecorder::appKitSubtype(const Event& event) { return event ? event.ref()->record.subtype : 0; }

}  // namespace platform::sim
