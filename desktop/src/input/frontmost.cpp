#include "input/frontmost.hpp"

#include <string>

#include "reading/window_list.hpp"

namespace deskpilot {

support::json::Value frontmost(const Desk& desk) {
  auto windows = onScreenWindows(desk.services.windowServer, desk.cursors);
  if (windows.empty()) return support::json::Object{{"pid", nullptr}, {"windowId", nullptr}};
  const OnScreenWindow& front = windows.front();
  std::string id = desk.registry.publicWindowId("w" + std::to_string(front.id));
  return support::json::Object{{"pid", front.pid}, {"windowId", std::move(id)}};
}

}  // namespace deskpilot
