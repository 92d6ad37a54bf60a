#include "reading/display_list.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/rect.hpp"

namespace deskpilot {

support::json::Value displays(platform::Displays& d) {
  support::json::Array out;
  std::uint32_t count = 0;
  if (d.getActiveDisplayList(0, nullptr, &count) != platform::kCGErrorSuccess || count == 0) return out;
  std::vector<platform::CGDirectDisplayID> ids(count);
  std::uint32_t got = 0;
  if (d.getActiveDisplayList(count, ids.data(), &got) != platform::kCGErrorSuccess) return out;
  ids.resize(std::min(count, got));
  for (auto id : ids) {
    if (d.displayMirrorsDisplay(id) != 0) continue;
    auto pixelWidth = d.currentModePixelWidth(id);
    if (!pixelWidth) continue;
    platform::Rect b = d.displayBounds(id);
    out.emplace_back(support::json::Object{
        {"displayId", std::to_string(id)},
        {"desktopRect", json(Rect{b.origin.x, b.origin.y, b.size.width, b.size.height})},
        {"pixelWidth", static_cast<unsigned long long>(*pixelWidth)},
    });
  }
  return out;
}

}  // namespace deskpilot
