#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "platform/geometry.hpp"

namespace platform {

using CGKeyCode = std::uint16_t;
using CGEventFlags = std::uint64_t;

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
  ScrollWheel = 22,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
};

inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;

using CGEventSourceStateID = std::int32_t;
inline constexpr CGEventSourceStateID kCGEventSourceStatePrivate = -1;
inline constexpr CGEventSourceStateID kCGEventSourceStateCombinedSessionState = 0;
inline constexpr CGEventSourceStateID kCGEventSourceStateHIDSystemState = 1;

using CGEventTapLocation = std::uint32_t;
inline constexpr CGEventTapLocation kCGHIDEventTap = 0;
inline constexpr CGEventTapLocation kCGSessionEventTap = 1;
inline constexpr CGEventTapLocation kCGAnnotatedSessionEventTap = 2;

// A Core Graphics event source (CGEventSourceRef). Events made from it carry
// its state id (kCGEventSourceStateID) and user data.
struct EventSource {
  CGEventSourceStateID stateID = kCGEventSourceStatePrivate;
  // The source's own state id: a new number for every private source.
  std::int64_t sourceStateID = 0;
  std::int64_t userData = 0;
};

// A Core Graphics event (CGEventRef). Setting a field (CGEventSetFlags,
// CGEventSetType) is a plain write.
struct Event {
  CGEventType type = CGEventType::Null;
  CGEventFlags flags = 0;
  CGKeyCode keyCode = 0;  // kCGKeyboardEventKeycode
  Point location{};
  std::int64_t sourceStateID = 0;   // kCGEventSourceStateID
  std::int64_t sourceUserData = 0;  // kCGEventSourceUserData
};

// Event creation and posting.
class Events {
 public:
  virtual ~Events() = default;

  // CGEventSourceCreate: nothing when no source can be made.
  virtual std::optional<EventSource> createEventSource(CGEventSourceStateID stateID) = 0;
  // CGEventCreateKeyboardEvent: `source` may be null.
  virtual std::optional<Event> createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) = 0;
  // CGEventPost.
  virtual void post(CGEventTapLocation tap, const Event& event) = 0;
};

}  // namespace platform
