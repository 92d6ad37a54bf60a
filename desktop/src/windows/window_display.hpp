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

// How long a worker waits for the main thread to look the display up. A
// serving main thread answers at once; one that has stopped serving its queue
// (the host is exiting, or never served it) must not hold the worker, and
// with it the host's exit, for ever.
inline constexpr double kMainThreadLookupSeconds = 2.0;

// windowWorkArea on the main thread: handed to the main queue while the
// caller waits, or run at once when the caller is the main thread (which
// would otherwise wait for itself). Nothing when the main thread does not
// answer within kMainThreadLookupSeconds.
std::optional<Rect> windowWorkAreaOnMainThread(platform::Services& services, const Rect& window);

}  // namespace deskpilot
