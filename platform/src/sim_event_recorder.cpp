#include "platform/sim/event_recorder.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "event_objects.hpp"
#include "platform/services.hpp"

namespace platform::sim {

namespace {

CGEventTimestamp nanoseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<CGEventTimestamp>(std::llround(seconds * 1e9));
}

bool isMouseType(CGEventType type) {
  switch (type) {
    case CGEventType::LeftMouseDown:
    case CGEventType::LeftMouseUp:
    case CGEventType::RightMouseDown:
    case CGEventType::RightMouseUp:
    case CGEventType::MouseMoved:
    case CGEventType::LeftMouseDragged:
    case CGEventType::RightMouseDragged:
    case CGEventType::OtherMouseDown:
    case CGEventType::OtherMouseUp:
    case CGEventType::OtherMouseDragged:
      return true;
    default:
      return false;
  }
}

}  // namespace

EventRecorder::EventRecorder(std::function<double()> uptime,
                             std::function<CGEventSourceKeyboardType()> hardwareKeyboardType)
    : uptime_(std::move(uptime)), hardwareKeyboardType_(std::move(hardwareKeyboardType)) {}

void EventRecorder::reset() {
  std::scoped_lock lock(mutex_);
  fails_.clear();
  secureInput_ = false;
  pointer_ = Point{};
  lastInput_.clear();
  posted_.clear();
  keysDown_.clear();
  stream_.clear();
}

void EventRecorder::setCreationFails(EventCreation creation, bool fails) {
  std::scoped_lock lock(mutex_);
  fails_[creation] = fails;
}

void EventRecorder::setSecureEventInput(bool enabled) {
  std::scoped_lock lock(mutex_);
  secureInput_ = enabled;
}

void EventRecorder::setPointerLocation(Point location) {
  std::scoped_lock lock(mutex_);
  pointer_ = location;
}

Point EventRecorder::pointerLocation() const {
  std::scoped_lock lock(mutex_);
  return pointer_;
}

void EventRecorder::setStreamListener(StreamListener listener) {
  std::scoped_lock lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<PostedEvent> EventRecorder::posted() const {
  std::scoped_lock lock(mutex_);
  return posted_;
}

void EventRecorder::clearPosted() {
  std::scoped_lock lock(mutex_);
  posted_.clear();
}

Event EventRecorder::eventFrom(const EventRecord& record) {
  auto object = std::make_shared<CGEventObject>();
  object->record = record;
  object->recorder = this;
  return Event(std::move(object));
}

// --- sources --------------------------------------------------------------------

std::optional<EventSource> EventRecorder::createEventSource(CGEventSourceStateID stateID) {
  // The clock and keyboard type come from the desktop, whose lock may be
  // held around this recorder's: ask before locking.
  CGEventSourceKeyboardType hardware = hardwareKeyboardType_();
  auto object = std::make_shared<CGEventSourceObject>();
  object->stateID = stateID;
  {
    std::scoped_lock lock(mutex_);
    if (fails_[EventCreation::Source]) return std::nullopt;
    // Shared sources report the state they stand for; a private one a number
    // of its own, and no keyboard type until it is given one.
    object->sourceStateID = stateID == kCGEventSourceStatePrivate ? 1000 + nextSourceState_++ : stateID;
  }
  if (stateID != kCGEventSourceStatePrivate) object->keyboardType = hardware;
  return EventSource(std::move(object));
}

double EventRecorder::secondsSinceLastEventType(CGEventSourceStateID /*stateID*/, std::uint32_t eventType) {
  double now = uptime_();
  std::scoped_lock lock(mutex_);
  double last = 0;  // start-up
  for (const auto& [type, at] : lastInput_) {
    if (eventType == kCGAnyInputEventType || type == eventType) last = std::max(last, at);
  }
  return std::max(now - last, 0.0);
}

bool EventRecorder::isSecureEventInputEnabled() {
  std::scoped_lock lock(mutex_);
  return secureInput_;
}

// --- events ---------------------------------------------------------------------

std::optional<Event> EventRecorder::make(const EventSource* source, EventCreation creation, CGEventType type,
                                         std::optional<Point> location) {
  double now = uptime_();
  CGEventSourceKeyboardType hardware = hardwareKeyboardType_();
  EventRecord record;
  {
    std::scoped_lock lock(mutex_);
    if (fails_[creation]) return std::nullopt;
    record.location = location.value_or(pointer_);
  }
  record.type = type;
  record.timestamp = nanoseconds(now);
  record.fields[kCGEventSourceUnixProcessID] = getpid();
  if (source && *source) {
    record.fields[kCGEventSourceUserData] = source->getUserData();
    record.fields[kCGEventSourceStateID] = source->getSourceStateID();
    record.fields[kCGKeyboardEventKeyboardType] = source->getKeyboardType();
  } else {
    record.fields[kCGEventSourceStateID] = kCGEventSourceStateHIDSystemState;
    record.fields[kCGKeyboardEventKeyboardType] = hardware;
  }
  return eventFrom(record);
}

std::optional<Event> EventRecorder::createEvent(const EventSource* source) {
  return make(source, EventCreation::Event, CGEventType::Null, std::nullopt);
}

std::optional<Event> EventRecorder::createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) {
  auto event = make(source, keyDown ? EventCreation::KeyDown : EventCreation::KeyUp,
                    keyDown ? CGEventType::KeyDown : CGEventType::KeyUp, std::nullopt);
  if (event) event->setIntegerValueField(kCGKeyboardEventKeycode, virtualKey);
  return event;
}

std::optional<Event> EventRecorder::createMouseEvent(const EventSource* source, CGEventType type, Point location,
                                                     CGMouseButton button) {
  if (!isMouseType(type)) return std::nullopt;
  auto event = make(source, EventCreation::Mouse, type, location);
  if (event) event->setIntegerValueField(kCGMouseEventButtonNumber, static_cast<std::int64_t>(button));
  return event;
}

std::optional<Event> EventRecorder::createScrollWheelEvent(const EventSource* source, CGScrollEventUnit units,
                                                           std::uint32_t wheelCount, std::int32_t wheel1,
                                                           std::int32_t wheel2, std::int32_t wheel3) {
  if (wheelCount < 1 || wheelCount > 3) return std::nullopt;
  auto event = make(source, EventCreation::ScrollWheel, CGEventType::ScrollWheel, std::nullopt);
  if (!event) return std::nullopt;
  // The wheels beyond the count stay 0; pixel amounts mark the event continuous.
  event->setIntegerValueField(kCGScrollWheelEventIsContinuous, units == CGScrollEventUnit::Pixel ? 1 : 0);
  event->setIntegerValueField(kCGScrollWheelEventDeltaAxis1, wheel1);
  event->setIntegerValueField(kCGScrollWheelEventDeltaAxis2, wheelCount >= 2 ? wheel2 : 0);
  event->setIntegerValueField(kCGScrollWheelEventDeltaAxis3, wheelCount >= 3 ? wheel3 : 0);
  return event;
}

// --- posting --------------------------------------------------------------------

void EventRecorder::record(PostedEvent posted) {
  posted.thread = std::this_thread::get_id();
  posted.mainThread = platform::isMainThread();
  std::scoped_lock lock(mutex_);
  posted_.push_back(std::move(posted));
}

void EventRecorder::post(CGEventTapLocation tap, const Event& event) {
  if (!event) return;
  PostedEvent p;
  p.route = PostRoute::Tap;
  p.tap = tap;
  p.event = event.ref()->record;
  record(p);
  enterEventStream(tap, p.event, std::nullopt);
}

void EventRecorder::postToPid(pid_t pid, const Event& event) {
  if (!event) return;
  postToProcess(PostRoute::Pid, pid, event.ref()->record);
}

void EventRecorder::postToProcess(PostRoute route, pid_t pid, const EventRecord& event) {
  PostedEvent p;
  p.route = route;
  p.pid = pid;
  p.event = event;
  // Delivered to that process alone: the session's observers do not see it.
  record(std::move(p));
}

void EventRecorder::userInput(const UserEvent& user) {
  double now = uptime_();
  EventRecord record;
  record.type = static_cast<CGEventType>(user.type);
  record.timestamp = nanoseconds(user.timestamp.value_or(now));
  record.flags = user.flags;
  record.subtype = user.subtype;
  record.fields[kCGEventSourceUnixProcessID] = 0;
  record.fields[kCGEventSourceStateID] = kCGEventSourceStateHIDSystemState;
  for (const auto& [field, value] : user.fields) record.fields[field] = value;
  {
    std::scoped_lock lock(mutex_);
    record.location = pointer_;
  }
  enterEventStream(kCGHIDEventTap, record, user.toThisApplication);
}

void EventRecorder::enterEventStream(CGEventTapLocation tap, const EventRecord& event,
                                     std::optional<bool> toThisApplication) {
  double now = uptime_();
  HidTaps taps;
  {
    std::scoped_lock lock(mutex_);
    if (tap == kCGHIDEventTap) {
      lastInput_[static_cast<std::uint32_t>(event.type)] = now;
      // The pointer goes where a mouse event puts it.
      if (isMouseType(event.type)) pointer_ = event.location;
      followKeyStateLocked(event);
      taps = hidTaps_;
    }
  }
  StreamEvent streamEvent{event, toThisApplication, false};
  if (taps && taps(streamEvent)) return;
  continueEventStream(streamEvent);
}

}  // namespace platform::sim
