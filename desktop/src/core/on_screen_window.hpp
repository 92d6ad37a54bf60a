#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/rect.hpp"

namespace deskpilot {

// A window as the window server lists it.
struct OnScreenWindow {
  std::uint32_t id = 0;  // window-server window number
  pid_t pid = 0;         // owning process
  Rect bounds;           // desktop points, top-left origin
  std::optional<std::string> title;
};

}  // namespace deskpilot
