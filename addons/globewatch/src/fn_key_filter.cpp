#include "globewatch/fn_key_filter.hpp"

#include <utility>

namespace globewatch {

namespace {

using platform::CGEventType;
using platform::Event;

constexpr platform::CGKeyCode kFnKeyCode = 63;
constexpr platform::CGKeyCode kGlobeKeyCode = 179;
constexpr platform::CGKeyCode kLastKeyCode = 127;
// Shift, control, option and command: another key held with Fn.
constexpr platform::CGEventFlags kOtherModifierFlags =
    platform::kCGEventFlagMaskShift | platform::kCGEventFlagMaskControl | platform::kCGEventFlagMaskAlternate |
    platform::kCGEventFlagMaskCommand;
// The system-defined subtype of the brightness and media keys.
constexpr std::int16_t kAuxControlButtonsSubtype = 8;

bool isTapDisabled(CGEventType type) {
  return type == platform::kCGEventTapDisabledByTimeout || type == platform::kCGEventTapDisabledByUserInput;
}

}  // namespace

FnKeyFilter::FnKeyFilter(platform::Services& services, ReportFunction report)
    : services_(services), report_(std::move(report)) {}

void FnKeyFilter::clear() {
  tap_ = platform::EventTap();
  fnHeld_ = false;
  dropGlobeKey_ = false;
  heldPress_ = Event();
}

void FnKeyFilter::report(FnKeyKind kind) {
  report_(FnKeyReport{static_cast<std::int32_t>(kind), services_.processInfo.systemUptime() * 1000});
}

bool FnKeyFilter::anotherKeyIsHeld(const Event& event) {
  if ((event.getFlags() & kOtherModifierFlags) != 0) return true;
  for (platform::CGKeyCode key = 0; key <= kLastKeyCode; ++key) {
    if (key != kFnKeyCode && services_.events.keyState(platform::kCGEventSourceStateHIDSystemState, key)) return true;
  }
  return false;
}

Event FnKeyFilter::onEvent(platform::CGEventTapProxy proxy, CGEventType type, const Event& event) {
  if (isTapDisabled(type)) {
    // What the tap missed meanwhile is unknown: start over.
    fnHeld_ = false;
    dropGlobeKey_ = false;
    heldPress_ = Event();
    report(FnKeyKind::Other);
    services_.eventTaps.tapEnable(tap_, true);
    return event;
  }
  const std::int64_t keyCode = event.getIntegerValueField(platform::kCGKeyboardEventKeycode);
  if ((type == CGEventType::KeyDown || type == CGEventType::KeyUp) && keyCode == kGlobeKeyCode) {
    if (!dropGlobeKey_) return event;
    if (type == CGEventType::KeyUp) dropGlobeKey_ = false;
    return Event();
  }
  if (type == CGEventType::KeyUp) return event;
  if (type == CGEventType::FlagsChanged && keyCode == kFnKeyCode) {
    const bool down = (event.getFlags() & platform::kCGEventFlagMaskSecondaryFn) != 0;
    if (down == fnHeld_) return event;
    fnHeld_ = down;
    report(down ? FnKeyKind::Down : FnKeyKind::Up);
    if (down) {
      dropGlobeKey_ = false;
      heldPress_ = Event();
      if (anotherKeyIsHeld(event)) {
        report(FnKeyKind::Other);
        return event;
      }
      // Swallowed until it is clear whether Fn is pressed alone.
      auto copy = services_.events.createCopy(event);
      if (!copy) return event;
      heldPress_ = std::move(*copy);
      return Event();
    }
    if (heldPress_) {
      // A lone press: neither half reaches anyone, nor the globe key that follows.
      heldPress_ = Event();
      dropGlobeKey_ = true;
      return Event();
    }
    return event;
  }
  if (fnHeld_) {
    if (type == CGEventType::SystemDefined && services_.events.appKitSubtype(event) != kAuxControlButtonsSubtype) {
      return event;
    }
    report(FnKeyKind::Other);
    // Fn is a modifier after all: the press goes out ahead of this event.
    if (heldPress_) services_.eventTaps.tapPostEvent(proxy, std::exchange(heldPress_, Event()));
    return event;
  }
  return event;
}

}  // namespace globewatch
