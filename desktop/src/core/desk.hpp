#pragma once

#include "core/cursor_windows.hpp"
#include "core/registry.hpp"
#include "platform/services.hpp"

namespace deskpilot {

// What the observation side reads and records: the platform services, the
// registry and the cursor-window set. Tests hand in a simulated desktop and a
// fresh registry; the entry points use the process-wide ones.
struct Desk {
  platform::Services& services;
  Registry& registry;
  CursorWindows& cursors;
};

// The process-wide desk.
inline Desk processDesk() { return Desk{platform::services(), registry(), cursorWindows()}; }

}  // namespace deskpilot
