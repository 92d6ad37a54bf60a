#pragma once

#include "globewatch/fn_key_report.hpp"
#include "platform/services.hpp"

namespace globewatch {

// The Fn-key state machine of the monitor's event tap: it reports Fn going
// down and up and other input while Fn is held, swallows a lone Fn press so
// that the system's globe-key action does not run, and posts the swallowed
// press again when Fn turns out to be used as a modifier. Used on the monitor
// thread only.
class FnKeyFilter {
 public:
  // The tap's mask: key down, key up, flags changed, system defined.
  static constexpr platform::CGEventMask kEventMask = 0x5C00;

  FnKeyFilter(platform::Services& services, ReportFunction report);

  // The tap whose callback this is; it is enabled again after the system
  // disables it.
  void setTap(platform::EventTap tap) { tap_ = std::move(tap); }
  // The tap callback: the event to pass on, or no event to drop it.
  platform::Event onEvent(platform::CGEventTapProxy proxy, platform::CGEventType type, const platform::Event& event);
  // Back to idle, forgetting the tap and any swallowed press.
  void clear();

 private:
  void report(FnKeyKind kind);
  bool anotherKeyIsHeld(const platform::Event& event);

  platform::Services& services_;
  ReportFunction report_;
  platform::EventTap tap_;
  // Fn is down as far as the tap has seen.
  bool fnHeld_ = false;
  // Drop globe-key events until the next globe-key key-up.
  bool dropGlobeKey_ = false;
  // The swallowed Fn press, kept to be posted again.
  platform::Event heldPress_;
};

}  // namespace globewatch
