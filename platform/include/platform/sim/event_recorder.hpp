#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
  // The subtype of the AppKit event made from it (system-defined events).
  std::int16_t subtype = 0;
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
  CGEventFlags flags = 0;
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
enum class EventCreation { Source, Event, KeyDown, KeyUp, Mouse, ScrollWheel, Copy };

// An event on its way through the session's event stream.
struct StreamEvent {
  EventRecord event;
  // Sent to this application (true), another one (false), or the frontmost one.
  std::optional<bool> toThisApplication{};
  // Put back into the stream by an event tap (CGEventTapPostEvent).
  bool postedByTap = false;
};

// The simulated event services: sources, events, posting and the session's
// input state. Every posted event is recorded. Events posted to a tap, and the
// user's own input, enter the event stream (`enterEventStream`), the one path
// by which the session's observers (the event monitors) see them. Events that
// enter at the HID level count as input of the HID system state (its key
// state, its time since the last event) and pass the HID-level event taps
// first, which hand them on to the session when they are done.
class EventRecorder final : public Events {
 public:
  // Called with (event, NSEvent subtype, receiver): the receiver is this
  // application (true), another one (false), or the frontmost one (nothing).
  using StreamListener = std::function<void(const EventRecord&, std::int16_t, std::optional<bool>)>;
  // Offered each event that enters at the HID level; true when the taps take
  // it, and then they hand it on through `continueEventStream`.
  using HidTaps = std::function<bool(const StreamEvent&)>;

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
  void setHidTaps(HidTaps taps);
  // The stream after the HID-level taps: the session and its listener.
  void continueEventStream(const StreamEvent& event);
  // The events that reached the session, in order.
  std::vector<StreamEvent> streamEvents() const;
  void clearStreamEvents();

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
  // Keys go down and up with the key events and modifier-key flag changes
  // that enter the stream at the HID level; a private state holds no key.
  bool keyState(CGEventSourceStateID stateID, CGKeyCode key) override;
  std::optional<Event> createEvent(const EventSource* source) override;
  std::optional<Event> createKeyboardEvent(const EventSource* source, CGKeyCode virtualKey, bool keyDown) override;
  std::optional<Event> createMouseEvent(const EventSource* source, CGEventType type, Point location,
                                        CGMouseButton button) override;
  std::optional<Event> createScrollWheelEvent(const EventSource* source, CGScrollEventUnit units,
                                              std::uint32_t wheelCount, std::int32_t wheel1, std::int32_t wheel2,
                                              std::int32_t wheel3) override;
  std::optional<Event> createCopy(const Event& event) override;
  std::int16_t appKitSubtype(const Event& event) override;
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
  void enterEventStream(CGEventTapLocation tap, const EventRecord& event, std::optional<bool> toThisApplication);
  // The HID system state's keys after the event.
  void followKeyStateLocked(const EventRecord& event);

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
  HidTaps hidTaps_;
  std::set<std::int64_t> keysDown_;
  std::vector<StreamEvent> stream_;
};

}  // namespace platform::sim
