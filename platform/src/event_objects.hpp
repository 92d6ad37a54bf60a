#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sim/event_recorder.hpp"

// The objects behind the stand-in's event and event-source references.
// Private to libplatform.
namespace platform {

struct CGEventObject {
  sim::EventRecord record;
  // The recorder that made the event; posts through run-time symbols land there.
  sim::EventRecorder* recorder = nullptr;
};

struct CGEventSourceObject {
  CGEventSourceStateID stateID = kCGEventSourceStatePrivate;
  std::int64_t sourceStateID = 0;
  // Sources are shared between threads once made; these may be set later.
  std::atomic<std::int64_t> userData{0};
  std::atomic<CGEventSourceKeyboardType> keyboardType{0};
};

}  // namespace platform
