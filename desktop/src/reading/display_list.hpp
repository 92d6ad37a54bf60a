#pragma once

#include "platform/displays.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// One record per active display that mirrors none and has a current mode:
// {"displayId", "desktopRect", "pixelWidth"}.
support::json::Value displays(platform::Displays& displays);

}  // namespace deskpilot
