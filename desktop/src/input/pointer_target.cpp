#include "input/pointer_target.hpp"

#include <algorithm>

#include "reading/window_list.hpp"

namespace deskpilot {

using platform::CFValue;

std::optional<OnScreenWindow> pointerWindow(platform::WindowServer& windowServer, const CursorWindows& cursors,
                                            std::uint32_t number, pid_t pid) {
  auto list = windowServer.copyWindowInfo(platform::kCGWindowListOptionIncludingWindow, number);
  if (!list || !list->isArray()) return std::nullopt;
  for (const auto& entry : list->array()) {
    auto window = normalWindow(cursors, entry);
    if (window && window->id == number && window->pid == pid) return window;
  }
  return std::nullopt;
}

bool isOffScreenUntitledWindow(const CFValue& entry) {
  const CFValue* onScreen = entry.find(platform::kCGWindowIsOnscreen);
  if (onScreen && onScreen->isBoolean() && onScreen->boolean()) return false;
  auto layer = windowListInteger(entry.find(platform::kCGWindowLayer));
  if (!layer || *layer != 0) return false;
  const CFValue* name = entry.find(platform::kCGWindowName);
  return name && name->isString() && name->string().empty();
}

namespace {

// Whether a window-list entry of the target's application may cover the point
// (the second pass of clearPointerSurface).
bool blocks(const CursorWindows& cursors, const CFValue& entry, const OnScreenWindow& window, bool targetOnScreen,
            std::optional<std::uint32_t> placeholder, platform::Point point) {
  auto owner = windowListInteger(entry.find(platform::kCGWindowOwnerPID));
  if (!owner || *owner != window.pid) return false;
  auto number = windowListInteger(entry.find(platform::kCGWindowNumber));
  if (number && *number == window.id) return false;
  if (isAgentCursor(cursors, entry)) return false;
  const CFValue* alpha = entry.find(platform::kCGWindowAlpha);
  if (alpha && alpha->isNumber() && !(alpha->number() > 0)) return false;
  auto layer = windowListInteger(entry.find(platform::kCGWindowLayer));
  if (!layer || *layer < 0) return false;
  const CFValue* boundsValue = entry.find(platform::kCGWindowBounds);
  auto bounds = boundsValue ? platform::rectFromDictionary(*boundsValue) : std::nullopt;
  if (!bounds) return false;
  if (!targetOnScreen && placeholder && number && *number == *placeholder && isOffScreenUntitledWindow(entry)) {
    return false;
  }
  return contains(Rect{bounds->origin.x, bounds->origin.y, bounds->size.width, bounds->size.height}, point.x, point.y);
}

}  // namespace

bool clearPointerSurface(platform::WindowServer& windowServer, platform::Events& events, const CursorWindows& cursors,
                         const OnScreenWindow& window, platform::Point point,
                         std::optional<std::uint32_t> placeholder) {
  Rect b = standardized(window.bounds);
  Rect surface{b.x, b.y + kTitleBarHeight, b.width, std::max(b.height - kTitleBarHeight, 0.0)};
  if (!contains(surface, point.x, point.y)) return false;
  if (events.isSecureEventInputEnabled()) return false;
  auto list = windowServer.copyWindowInfo(kAllWindowListOptions, platform::kCGNullWindowID);
  if (!list || !list->isArray()) return false;
  const auto& entries = list->array();
  if (entries.empty()) return true;

  bool targetOnScreen = false;
  for (const auto& entry : entries) {
    auto number = windowListInteger(entry.find(platform::kCGWindowNumber));
    if (number && *number == window.id) {
      const CFValue* onScreen = entry.find(platform::kCGWindowIsOnscreen);
      targetOnScreen = onScreen && onScreen->isBoolean() && onScreen->boolean();
      break;
    }
  }
  return std::none_of(entries.begin(), entries.end(), [&](const CFValue& entry) {
    return blocks(cursors, entry, window, targetOnScreen, placeholder, point);
  });
}

}  // namespace deskpilot
