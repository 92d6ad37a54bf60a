#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/element.hpp"

namespace deskpilot {

// One issued public window id.
struct WindowIdentity {
  platform::Element ref;  // matched by pid and CFEqual
  pid_t pid = 0;
  std::string id;                   // "w" + number or "ax" + counter; never changes
  std::optional<std::string> cgId;  // window-server id last matched with
  std::uint64_t lastSeen = 0;
};

// The windows an application reported, and whether that list is known to be
// all of them.
struct AXWindowList {
  std::vector<platform::Element> items;
  bool complete = false;
};

}  // namespace deskpilot
