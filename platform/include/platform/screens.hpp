#pragma once

#include <vector>

#include "platform/geometry.hpp"

namespace platform {

// One NSScreen: its frame and its visible frame (the frame without the menu
// bar and the Dock), in screen coordinates: the origin at the bottom-left
// corner of the primary screen, y growing upwards.
struct Screen {
  Rect frame{};
  Rect visibleFrame{};
  friend bool operator==(const Screen&, const Screen&) = default;
};

// AppKit's screens. Like the rest of AppKit they belong to the main thread.
class Screens {
 public:
  virtual ~Screens() = default;

  // NSScreen.screens: the screen with the menu bar first.
  virtual std::vector<Screen> screens() = 0;
};

}  // namespace platform
