#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// Everything an event holds, as a value.
struct EventRecord {
  CGEventType type = CGEventType::Null;
  CGEventFlags flags = 0;
  Point location{};
  CGEventTimestamp timestamp = 0;
  std::map<CGEventField, std::int64_t> fields;
  std::u16string unicodeString;
  // Set through the run-time CGEventSetWindowLocation.
  std::optional<Point> windowLocation;

  // An unset field reads 0.
  std::int64_t field(CGEventField field) const;
};

// Where a posted event went.
enum class PostRoute {
  Tap,          // CGEventPost
  Pid,          // CGEventPostToPid
  SkyLightPid,  // the run-time SLEventPostToPid
};

// One posted event as the stand-in received it: the whole event as it was at
// post time, and the posting thread.
struct PostedEvent {
  PostRoute route = PostRoute::Tap;
  CGEventTapLocation tap = kCGHIDEventTap;  // for PostRoute::Tap
  pid_t pid = 0;                            // for the two routes to a process
  EventRecord event;
  std::thread::id thread;
  bool mainThread = false;
};

// Input from the user's own hardware, as the monitors and the session see it.
struct UserEvent {
  std::uint32_t type = static_cast<std::uint32_t>(CGEventType::KeyDown);
  std::int16_t subtype = 0;
  // Seconds of uptime; now when absent.
  std::optional<double> timestamp{};
  // Fields beyond the hardware's defaults (source pid 0, source state id of
  // the HID system state), e.g. a forged source user data.
  std::map<CGEventField, std::int64_t> fields{};
  // Sent to this application (local monitors) rather than to another one
  // (global monitors).
  bool toThisApplication = false;
};

// Which creation call to make fail.
enum class EventCreation { Source, Event, KeyDown, KeyUp, Mouse, ScrollWheel };

// The simulated event services: sources, events, posting and the session's
// input state. Every posted event is recorded. Events posted to a tap, and the
// user's own input, enter the event stream (`enterEventStream`), the one path
// by which the session's observers (the event monitors) see them.
class EventRecorder final : public Events {
 public:
  // Called with (event, NSEvent subtype, receiver): the receiver is this
  // application (true), another one (false), or the frontmost one (nothing).
  using StreamListener = std::function<void(const EventRecord&, std::int16_t, std::optional<bool>)>;

  // `uptime` gives the session's clock; `hardwareKeyboardType` the keyboard
  // type of the HID system state.
  EventRecorder(std::function<double()> uptime, std::function<CGEventSourceKeyboardType()> hardwareKeyboardType);

  // Back to untouched: no records, nothing failing, secure input off, the
  // pointer at (0, 0), no input since start-up.
  void reset();
  void setCreationFails(EventCreation creation, bool fails);
  void setSecureEventInput(bool enabled);
  void setPointerLocation(Point location);
  Point pointerLocation() const;
  // The listener that the desktop hands the event stream to.
  void setStreamListener(StreamListener listener);

  std::vector<PostedEvent> posted() const;
  void clearPosted();
  // The user types, clicks or scrolls.
  void userInput(const UserEvent& event);

  // An Event holding a copy of the record, as this recorder makes them.
  Event eventFrom(const EventRecord& record);
  // Records a post through a route to a process; for the run-time symbols.
  void postToProcess(PostRoute route, pid_t pid, const EventRecord& event);

  // --- Events ---
  std::optional<EventSource> createEventSource(CGEventSourceStateID stateID) override;
  double secondsSinceLastEventType(CGEventSourceStateID stateID, std::uint32_t eventType) override;
  std::optional<Event> createEvent(const EventSource* source) override;
  std::optional<Event> createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) override;
  std::optional<Event> createMouseEvent(const EventSource* source, CGEventType type, Point location,
                                        CGMouseButton button) override;
  std::optional<Event> createScrollWheelEvent(const EventSource* source, CGScrollEventUnit units,
                                              std::uint32_t wheelCount, std::int32_t wheel1, std::int32_t wheel2,
                                              std::int32_t wheel3) override;
  void post(CGEventTapLocation tap, const Event& event) override;
  void postToPid(pid_t pid, const Event& event) override;
  bool isSecureEventInputEnabled() override;

 private:
  // A new event from the source, or nothing when `creation` is set to fail.
  std::optional<Event> make(const EventSource* source, EventCreation creation, CGEventType type,
                            std::optional<Point> location);
  void record(PostedEvent posted);
  // The one way into the session's event stream: HID-level events count as
  // input of the HID system state, and the listener sees every event.
  void enterEventStream(CGEventTapLocation tap, const EventRecord& event, std::int16_t subtype,
                        std::optional<bool> toThisApplication);

  const std::function<double()> uptime_;
  const std::function<CGEventSourceKeyboardType()> hardwareKeyboardType_;

  mutable std::mutex mutex_;
  std::map<EventCreation, bool> fails_;
  bool secureInput_ = false;
  Point pointer_{};
  std::map<std::uint32_t, double> lastInput_;  // by event type, uptime seconds
  std::int64_t nextSourceState_ = 1;
  std::vector<PostedEvent> posted_;
  StreamListener listener_;
};

}  // namespace platform::sim
