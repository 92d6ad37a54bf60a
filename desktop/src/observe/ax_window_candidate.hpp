#pragma once

#include <optional>
#include <string>

#include "core/rect.hpp"
#include "platform/element.hpp"

namespace deskpilot {

// An accessibility window of an application, as read for matching.
struct AXWindowCandidate {
  platform::Element ref;
  std::optional<Rect> frame;  // from "AXPosition" and "AXSize"
  std::optional<std::string> title;
  bool minimized = false;
};

}  // namespace deskpilot
