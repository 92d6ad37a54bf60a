#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/event_taps.hpp"
#include "platform/sim/event_recorder.hpp"
#include "platform/sim/run_loops.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// A tap as the stand-in sees it.
struct EventTapInfo {
  CGEventTapLocation location = kCGHIDEventTap;
  CGEventTapPlacement placement = CGEventTapPlacement::HeadInsert;
  CGEventTapOptions options = CGEventTapOptions::Default;
  CGEventMask mask = 0;
  bool enabled = false;
  bool hasRunLoopSource = false;
  // Events and news of a disable still waiting for the tap's callback.
  std::size_t pending = 0;
};

struct TapRoute;
struct TapItem;

// The simulated event taps. Each event that enters the stream at the HID
// level goes through the enabled HID-level taps whose mask holds its type, in
// stream order (head-inserted taps first): it waits at a tap's port until the
// run loop serving the tap's source calls the callback on its own thread, and
// what the callback passes goes on to the next tap and then to the session.
// Events that no tap takes reach the session at once, on the thread that
// entered them.
class SimEventTaps final : public EventTaps {
 public:
  // `recorder` carries events on to the session after the taps; `runLoops`
  // serves the taps' sources; `trusted` tells whether the process has
  // Accessibility trust, which every tap needs.
  SimEventTaps(EventRecorder& recorder, SimRunLoops& runLoops, std::function<bool()> trusted);

  // Failures back off; taps stay, they belong to the code that made them.
  void reset();
  // Makes CFMachPortCreateRunLoopSource fail.
  void setRunLoopSourceCreationFails(bool fails);
  // The taps not invalidated, in stream order.
  std::vector<EventTapInfo> taps() const;
  // The system disables every enabled tap and tells its callback why
  // (kCGEventTapDisabledByTimeout or kCGEventTapDisabledByUserInput). Events
  // pass a disabled tap by until it is enabled again.
  void disableBySystem(CGEventType reason);
  // Waits, at most `seconds` of real time, until every event and news handed
  // to a tap has been dealt with; false when the time ran out.
  bool waitUntilIdle(double seconds);
  // For the recorder: true when a HID-level tap takes the event.
  bool intercept(const StreamEvent& event);

  std::optional<EventTap> tapCreate(CGEventTapLocation location, CGEventTapPlacement placement,
                                    CGEventTapOptions options, CGEventMask eventsOfInterest,
                                    EventTapCallback callback) override;
  std::optional<RunLoopSource> createRunLoopSource(const EventTap& tap) override;
  void tapEnable(const EventTap& tap, bool enable) override;
  bool tapIsEnabled(const EventTap& tap) override;
  void invalidate(const EventTap& tap) override;
  void tapPostEvent(CGEventTapProxy proxy, const Event& event) override;

 private:
  // Queues the event at the next tap of the route that wants it; false when
  // none does.
  bool queueAtNextTap(const StreamEvent& event, TapRoute route);
  // On to the next tap, or to the session.
  void handOn(const StreamEvent& event, const TapRoute& route);
  // The tap's source performs: its waiting items, in order.
  void perform(const std::weak_ptr<CGEventTapObject>& tap);
  void callBack(const CGEventTapObject& tap, const TapItem& item);
  void finished();

  EventRecorder& recorder_;
  SimRunLoops& runLoops_;
  const std::function<bool()> trusted_;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<CGEventTapObject>> taps_;
  bool sourceFails_ = false;
  // Items queued at a tap and not yet dealt with.
  std::size_t inFlight_ = 0;
};

}  // namespace platform::sim
