#include "input/pointer_windows.hpp"

#include <limits>
#include <utility>

#include "core/own_pid.hpp"
#include "core/rect.hpp"
#include "reading/window_list.hpp"

namespace deskpilot {

using platform::CFValue;

std::vector<PointerWindow> pointerWindows(platform::WindowServer& windowServer, const CursorWindows& cursors,
                                          platform::Point point) {
  std::vector<PointerWindow> out;
  auto list = windowServer.copyWindowInfo(kOnScreenWindowListOptions, platform::kCGNullWindowID);
  if (!list || !list->isArray()) return out;
  for (const auto& entry : list->array()) {
    auto layer = windowListInteger(entry.find(platform::kCGWindowLayer));
    if (!layer || *layer < 0) continue;
    // An entry without alpha counts as visible.
    const CFValue* alpha = entry.find(platform::kCGWindowAlpha);
    if (alpha && alpha->isNumber() && !(alpha->number() > 0)) continue;
    if (isAgentCursor(cursors, entry)) continue;
    // A number or owner beyond 32 bits does not come from the window server.
    auto number = windowListInteger(entry.find(platform::kCGWindowNumber));
    if (!number || !std::in_range<std::uint32_t>(*number)) continue;
    const CFValue* boundsValue = entry.find(platform::kCGWindowBounds);
    auto bounds = boundsValue ? platform::rectFromDictionary(*boundsValue) : std::nullopt;
    if (!bounds) continue;
    Rect area{bounds->origin.x, bounds->origin.y, bounds->size.width, bounds->size.height};
    if (!contains(area, point.x, point.y)) continue;
    PointerWindow window{static_cast<std::uint32_t>(*number), *layer, std::nullopt};
    auto owner = windowListInteger(entry.find(platform::kCGWindowOwnerPID));
    if (owner && std::in_range<pid_t>(*owner)) window.owner = static_cast<pid_t>(*owner);
    out.push_back(window);
  }
  return out;
}

bool canHitTestSystem(std::span<const PointerWindow> windows) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].owner == ownPid()) return false;
    if (windows[i].layer == 0 || i + 1 == windows.size()) return true;
  }
  return true;
}

}  // namespace deskpilot
