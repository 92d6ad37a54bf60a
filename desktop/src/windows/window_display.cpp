#include "windows/window_display.hpp"

#include <algorithm>
#include <vector>

namespace deskpilot {

namespace {

// A screen rectangle (origin at the bottom left, y upwards) in desktop
// points (origin at the top left, y downwards); `flip` is the top of the
// first screen.
Rect desktopRect(const platform::Rect& screen, double flip) {
  Rect s = standardized(Rect{screen.origin.x, screen.origin.y, screen.size.width, screen.size.height});
  return Rect{s.x, flip - (s.y + s.height), s.width, s.height};
}

double overlapArea(const Rect& a, const Rect& b) {
  Rect s = standardized(a);
  Rect t = standardized(b);
  double width = std::min(s.x + s.width, t.x + t.width) - std::max(s.x, t.x);
  double height = std::min(s.y + s.height, t.y + t.height) - std::max(s.y, t.y);
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

std::optional<Rect> windowWorkArea(platform::Screens& screens, const Rect& window) {
  std::vector<platform::Screen> list = screens.screens();
  if (list.empty()) return std::nullopt;
  const platform::Rect& first = list.front().frame;
  double flip = std::max(first.origin.y, first.origin.y + first.size.height);
  std::size_t best = 0;
  double bestArea = overlapArea(desktopRect(list[0].frame, flip), window);
  for (std::size_t i = 1; i < list.size(); ++i) {
    double area = overlapArea(desktopRect(list[i].frame, flip), window);
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return desktopRect(list[best].visibleFrame, flip);
}

std::optional<Rect> windowWorkAreaOnMainThread(platform::Services& services, const Rect& window) {
  if (services.dispatch.isMainThread()) return windowWorkArea(services.screens, window);
  std::optional<Rect> area;
  if (!services.dispatch.syncMain([&] { area = windowWorkArea(services.screens, window); })) {
    return std::nullopt;
  }
  return area;
}

}  // namespace deskpilot
