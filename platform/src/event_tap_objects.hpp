#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/event_taps.hpp"
#include "platform/sim/event_recorder.hpp"

// The objects behind the stand-in's event-tap references. Private to
// libplatform.
namespace platform {

namespace sim {

// Where an event goes after a tap: the taps behind it as they stood when the
// event entered the stream.
struct TapRoute {
  std::vector<std::shared_ptr<CGEventTapObject>> taps;
  std::size_t next = 0;
};

// Work for a tap's callback: an event, or the news that the system disabled
// the tap (`type` says which).
struct TapItem {
  CGEventType type = CGEventType::Null;
  StreamEvent event;
  TapRoute route;
};

}  // namespace sim

struct CGEventTapObject {
  // Fixed when the tap is made.
  CGEventTapLocation location = kCGHIDEventTap;
  CGEventTapPlacement placement = CGEventTapPlacement::HeadInsert;
  CGEventTapOptions options = CGEventTapOptions::Default;
  CGEventMask mask = 0;
  EventTapCallback callback;
  // Guarded by the lock of the SimEventTaps that made the tap.
  bool enabled = true;
  bool valid = true;
  RunLoopSource source;
  std::deque<sim::TapItem> pending;
};

// Valid while one callback runs.
struct CGEventTapProxyObject {
  sim::TapRoute route;
  std::optional<bool> toThisApplication;
};

}  // namespace platform
