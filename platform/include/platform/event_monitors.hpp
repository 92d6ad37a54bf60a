#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/events.hpp"

namespace platform {

// NSEventMask: bit n stands for the event type n.
using NSEventMask = std::uint64_t;

// The event type of an NSEvent (the numbers of CGEventType, plus AppKit's own).
inline constexpr std::uint32_t NSEventTypeSystemDefined = 14;

// What an event monitor is handed of an NSEvent.
struct AppKitEvent {
  std::uint32_t type = 0;
  std::int16_t subtype = 0;
  // Seconds of system uptime.
  double timestamp = 0;
  // The Core Graphics event behind it, when there is one.
  Event cgEvent;
};

using EventMonitorToken = std::uint64_t;

// NSEvent's event monitors. Handlers run on the main thread.
class EventMonitors {
 public:
  virtual ~EventMonitors() = default;

  // addGlobalMonitorForEventsMatchingMask:handler: sees events sent to other
  // applications; nothing (nil) when it cannot be installed.
  virtual std::optional<EventMonitorToken> addGlobalMonitor(NSEventMask mask,
                                                            std::function<void(const AppKitEvent&)> handler) = 0;
  // addLocalMonitorForEventsMatchingMask:handler: sees events sent to this
  // application; the handler gives the event to pass on, or nothing to drop it.
  virtual std::optional<EventMonitorToken> addLocalMonitor(
      NSEventMask mask, std::function<std::optional<AppKitEvent>(const AppKitEvent&)> handler) = 0;
  // removeMonitor:.
  virtual void removeMonitor(EventMonitorToken monitor) = 0;
};

}  // namespace platform
