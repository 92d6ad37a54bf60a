#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/events.hpp"
#include "platform/run_loops.hpp"

namespace platform {

// CGEventMask: bit n stands for the event type n.
using CGEventMask = std::uint64_t;

enum class CGEventTapPlacement : std::uint32_t { HeadInsert = 0, TailAppend = 1 };
enum class CGEventTapOptions : std::uint32_t { Default = 0, ListenOnly = 1 };

// The event types a tap's callback is handed when the system has disabled the
// tap: its callback took too long, or the user's input turned it off.
inline constexpr CGEventType kCGEventTapDisabledByTimeout = static_cast<CGEventType>(0xFFFFFFFEu);
inline constexpr CGEventType kCGEventTapDisabledByUserInput = static_cast<CGEventType>(0xFFFFFFFFu);

// The tap's place in the event stream during one callback (CGEventTapProxy);
// valid only while that callback runs.
struct CGEventTapProxyObject;
using CGEventTapProxy = CGEventTapProxyObject*;

// CGEventTapCallBack: runs on the thread whose run loop serves the tap's
// source. It gives the event to pass on (the one handed in, or another), or
// no event to drop it; what a listen-only tap gives is ignored.
using EventTapCallback = std::function<Event(CGEventTapProxy proxy, CGEventType type, const Event& event)>;

struct CGEventTapObject;

// An event tap's Mach port (CFMachPortRef), shared like a retained reference.
class EventTap {
 public:
  EventTap() = default;
  explicit EventTap(std::shared_ptr<CGEventTapObject> object) : object_(std::move(object)) {}
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const EventTap& other) const { return object_ == other.object_; }
  const std::shared_ptr<CGEventTapObject>& object() const { return object_; }

 private:
  std::shared_ptr<CGEventTapObject> object_;
};

// Core Graphics event taps.
class EventTaps {
 public:
  virtual ~EventTaps() = default;

  // CGEventTapCreate: an enabled tap, or nothing when it cannot be made (an
  // active tap needs the process's Accessibility trust).
  virtual std::optional<EventTap> tapCreate(CGEventTapLocation location, CGEventTapPlacement placement,
                                            CGEventTapOptions options, CGEventMask eventsOfInterest,
                                            EventTapCallback callback) = 0;
  // CFMachPortCreateRunLoopSource: the source that serves the tap once it is
  // added to a run loop; nothing when it cannot be made.
  virtual std::optional<RunLoopSource> createRunLoopSource(const EventTap& tap) = 0;
  // CGEventTapEnable and CGEventTapIsEnabled.
  virtual void tapEnable(const EventTap& tap, bool enable) = 0;
  virtual bool tapIsEnabled(const EventTap& tap) = 0;
  // CFMachPortInvalidate: the tap sees no event again.
  virtual void invalidate(const EventTap& tap) = 0;
  // CGEventTapPostEvent: the event enters the stream just after the tap whose
  // callback is running.
  virtual void tapPostEvent(CGEventTapProxy proxy, const Event& event) = 0;
};

}  // namespace platform
