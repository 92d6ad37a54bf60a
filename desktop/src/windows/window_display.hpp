#pragma once

#include <optional>

#include "core/rect.hpp"
#include "platform/services.hpp"

namespace deskpilot {

// The work area (visible frame, without menu bar and Dock) of the screen that
// shows the largest part of `window`, in desktop points. On a tie the earlier
// screen wins, and a window on no screen gets the first one; nothing without
// screens. It reads the screens, so it belongs on the main thread.
std::optional<Rect> windowWorkArea(platform::Screens& screens, const Rect& window);

// windowWorkArea on the main thread: handed to the main queue while the
// caller waits, or run at once when the caller is the main thread (which
// would otherwise wait for itself). Nothing when nobody serves the main queue
// or its server goes away meanwhile (the host is exiting, or never served
// it): such a main thread must not hold the worker, and with it the host's
// exit, for ever.
std::optional<Rect> windowWorkAreaOnMainThread(platform::Services& services, const Rect& window);

}  // namespace deskpilot
