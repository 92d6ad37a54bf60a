#include "platform/sim/desktop.hpp"

// The simulated desktop's screens (NSScreen).
namespace platform::sim {

void Desktop::addScreen(const Screen& screen) {
  std::scoped_lock lock(mutex_);
  screens_.push_back(screen);
}

std::vector<Screen> Desktop::screens() {
  recordCall("NSScreen.screens", 0, "");
  std::scoped_lock lock(mutex_);
  return screens_;
}

}  // namespace platform::sim
