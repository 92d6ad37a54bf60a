#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.hpp"

namespace platform {

using CGKeyCode = std::uint16_t;
using CGEventFlags = std::uint64_t;
// Nanoseconds of system uptime.
using CGEventTimestamp = std::uint64_t;

// CGEventType values, with the system's numbers.
enum class CGEventType : std::uint32_t {
  Null = 0,
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  RightMouseDragged = 7,
  KeyDown = 10,
  KeyUp = 11,
  FlagsChanged = 12,
  SystemDefined = 14,
  ScrollWheel = 22,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
};

// kCGAnyInputEventType, for CGEventSourceSecondsSinceLastEventType.
inline constexpr std::uint32_t kCGAnyInputEventType = ~std::uint32_t{0};

enum class CGMouseButton : std::uint32_t { Left = 0, Right = 1, Center = 2 };
enum class CGScrollEventUnit : std::uint32_t { Pixel = 0, Line = 1 };

inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;
inline constexpr CGEventFlags kCGEventFlagMaskSecondaryFn = 0x800000;

// Integer event fields (CGEventField), with the system's numbers.
using CGEventField = std::uint32_t;
inline constexpr CGEventField kCGMouseEventClickState = 1;
inline constexpr CGEventField kCGMouseEventButtonNumber = 3;
inline constexpr CGEventField kCGKeyboardEventKeycode = 9;
inline constexpr CGEventField kCGKeyboardEventKeyboardType = 10;
inline constexpr CGEventField kCGScrollWheelEventDeltaAxis1 = 11;
inline constexpr CGEventField kCGScrollWheelEventDeltaAxis2 = 12;
inline constexpr CGEventField kCGScrollWheelEventDeltaAxis3 = 13;
inline constexpr CGEventField kCGEventTargetUnixProcessID = 40;
inline constexpr CGEventField kCGEventSourceUnixProcessID = 41;
inline constexpr CGEventField kCGEventSourceUserData = 42;
inline constexpr CGEventField kCGEventSourceStateID = 45;
// An undocumented field that binds an event to a window-server window.
inline constexpr CGEventField kCGEventWindowNumberField = 51;
inline constexpr CGEventField kCGScrollWheelEventIsContinuous = 88;
inline constexpr CGEventField kCGMouseEventWindowUnderMousePointer = 91;
inline constexpr CGEventField kCGMouseEventWindowUnderMousePointerThatCanHandleThisEvent = 92;

using CGEventSourceStateID = std::int32_t;
inline constexpr CGEventSourceStateID kCGEventSourceStatePrivate = -1;
inline constexpr CGEventSourceStateID kCGEventSourceStateCombinedSessionState = 0;
inline constexpr CGEventSourceStateID kCGEventSourceStateHIDSystemState = 1;

using CGEventSourceKeyboardType = std::uint32_t;

using CGEventTapLocation = std::uint32_t;
inline constexpr CGEventTapLocation kCGHIDEventTap = 0;
inline constexpr CGEventTapLocation kCGSessionEventTap = 1;
inline constexpr CGEventTapLocation kCGAnnotatedSessionEventTap = 2;

// The objects behind the references; only the stand-in knows them.
struct CGEventObject;
struct CGEventSourceObject;
// The raw event reference, as functions looked up at run time take it.
using CGEventRef = CGEventObject*;

// The signatures of two event functions that are looked up at run time
// (DynamicLoader): posting to a process like CGEventPostToPid, and setting the
// event's location in the coordinates of its window.
using EventPostToPidFunction = void (*)(pid_t pid, CGEventRef event);
using EventSetWindowLocationFunction = void (*)(CGEventRef event, Point location);

// A Core Graphics event source (CGEventSourceRef). Copies share one source,
// as retained references do.
class EventSource {
 public:
  EventSource() = default;
  explicit EventSource(std::shared_ptr<CGEventSourceObject> object) : object_(std::move(object)) {}
  explicit operator bool() const { return object_ != nullptr; }

  // CGEventSourceGetSourceStateID: a private source has a number of its own.
  std::int64_t getSourceStateID() const;
  // CGEventSourceGetUserData and CGEventSourceSetUserData: stamped into the
  // kCGEventSourceUserData field of every event made from the source.
  std::int64_t getUserData() const;
  void setUserData(std::int64_t userData) const;
  // CGEventSourceGetKeyboardType and CGEventSourceSetKeyboardType.
  CGEventSourceKeyboardType getKeyboardType() const;
  void setKeyboardType(CGEventSourceKeyboardType type) const;

  CGEventSourceObject* object() const { return object_.get(); }

 private:
  std::shared_ptr<CGEventSourceObject> object_;
};

// A Core Graphics event (CGEventRef). Copies share one event, as retained
// references do; edits are plain writes, and an event is not to be edited on
// two threads at once.
class Event {
 public:
  Event() = default;
  explicit Event(std::shared_ptr<CGEventObject> object) : object_(std::move(object)) {}
  explicit operator bool() const { return object_ != nullptr; }
  CGEventRef ref() const { return object_.get(); }

  CGEventType getType() const;
  void setType(CGEventType type) const;
  CGEventFlags getFlags() const;
  void setFlags(CGEventFlags flags) const;
  Point getLocation() const;
  void setLocation(Point location) const;
  CGEventTimestamp getTimestamp() const;
  // An unset field reads 0.
  std::int64_t getIntegerValueField(CGEventField field) const;
  void setIntegerValueField(CGEventField field, std::int64_t value) const;
  // CGEventKeyboardSetUnicodeString and CGEventKeyboardGetUnicodeString.
  void keyboardSetUnicodeString(std::u16string_view text) const;
  std::u16string keyboardGetUnicodeString() const;

 private:
  std::shared_ptr<CGEventObject> object_;
};

// Event sources, event creation and posting, and the input state of the
// session.
class Events {
 public:
  virtual ~Events() = default;

  // CGEventSourceCreate: nothing when no source can be made.
  virtual std::optional<EventSource> createEventSource(CGEventSourceStateID stateID) = 0;
  // CGEventSourceSecondsSinceLastEventType.
  virtual double secondsSinceLastEventType(CGEventSourceStateID stateID, std::uint32_t eventType) = 0;
  // CGEventSourceKeyState: whether the key is down in the given state.
  virtual bool keyState(CGEventSourceStateID stateID, CGKeyCode key) = 0;

  // The creators take a source or null; an event gets the current pointer
  // location unless it is given one. Nothing when the event cannot be made.
  // CGEventCreate.
  virtual std::optional<Event> createEvent(const EventSource* source) = 0;
  // CGEventCreateKeyboardEvent.
  virtual std::optional<Event> createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) = 0;
  // CGEventCreateMouseEvent.
  virtual std::optional<Event> createMouseEvent(const EventSource* source, CGEventType type, Point location,
                                                CGMouseButton button) = 0;
  // CGEventCreateScrollWheelEvent2.
  virtual std::optional<Event> createScrollWheelEvent(const EventSource* source, CGScrollEventUnit units,
                                                      std::uint32_t wheelCount, std::int32_t wheel1,
                                                      std::int32_t wheel2, std::int32_t wheel3) = 0;
  // CGEventCreateCopy.
  virtual std::optional<Event> createCopy(const Event& event) = 0;
  // The subtype of the AppKit event made from the event
  // ([NSEvent eventWithCGEvent:].subtype): for a system-defined event, what
  // kind it is (8 for the auxiliary control buttons).
  virtual std::int16_t appKitSubtype(const Event& event) = 0;

  // CGEventPost.
  virtual void post(CGEventTapLocation tap, const Event& event) = 0;
  // CGEventPostToPid.
  virtual void postToPid(pid_t pid, const Event& event) = 0;

  // IsSecureEventInputEnabled: a secure text field has keyboard focus.
  virtual bool isSecureEventInputEnabled() = 0;
};

}  // namespace platform
