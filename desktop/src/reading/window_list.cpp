#include "reading/window_list.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/window_server.hpp"

namespace deskpilot {

using platform::CFValue;

std::optional<std::int64_t> windowListInteger(const CFValue* v) {
  if (!v || !v->isNumber()) return std::nullopt;
  if (v->kind() == CFValue::Kind::Integer) return v->integer();
  double d = v->number();
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

std::string serverWindowId(std::uint32_t number) { return "w" + std::to_string(number); }

std::optional<OnScreenWindow> normalWindow(const CursorWindows& cursors, const CFValue& entry) {
  auto layer = windowListInteger(entry.find(platform::kCGWindowLayer));
  if (!layer || *layer != 0) return std::nullopt;
  if (isAgentCursor(cursors, entry)) return std::nullopt;
  auto number = windowListInteger(entry.find(platform::kCGWindowNumber));
  auto pid = windowListInteger(entry.find(platform::kCGWindowOwnerPID));
  const CFValue* boundsValue = entry.find(platform::kCGWindowBounds);
  if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max() || !pid || !boundsValue) {
    return std::nullopt;
  }
  auto bounds = platform::rectFromDictionary(*boundsValue);
  if (!bounds) return std::nullopt;
  OnScreenWindow w;
  w.id = static_cast<std::uint32_t>(*number);
  w.pid = static_cast<pid_t>(*pid);
  w.bounds = Rect{bounds->origin.x, bounds->origin.y, bounds->size.width, bounds->size.height};
  if (const CFValue* name = entry.find(platform::kCGWindowName); name && name->isString()) w.title = name->string();
  return w;
}

std::vector<OnScreenWindow> onScreenWindows(platform::WindowServer& windowServer, const CursorWindows& cursors) {
  std::vector<OnScreenWindow> out;
  auto list = windowServer.copyWindowInfo(kOnScreenWindowListOptions, platform::kCGNullWindowID);
  if (!list || !list->isArray()) return out;
  for (const auto& entry : list->array()) {
    if (auto w = normalWindow(cursors, entry)) out.push_back(std::move(*w));
  }
  return out;
}

std::optional<OnScreenWindow> windowInfo(const Desk& desk, const std::string& windowId, bool onScreenOnly) {
  std::string serverId = desk.registry.windowServerId(windowId);
  if (serverId.size() < 2 || serverId[0] != 'w') return std::nullopt;
  std::uint32_t number = 0;
  const char* first = serverId.data() + 1;
  const char* last = serverId.data() + serverId.size();
  if (*first < '0' || *first > '9') return std::nullopt;
  auto [end, ec] = std::from_chars(first, last, number);
  if (ec != std::errc{} || end != last) return std::nullopt;

  auto list = desk.services.windowServer.copyWindowInfo(platform::kCGWindowListOptionIncludingWindow, number);
  if (!list || !list->isArray()) return std::nullopt;
  for (const auto& entry : list->array()) {
    if (onScreenOnly) {
      const CFValue* on = entry.find(platform::kCGWindowIsOnscreen);
      if (!on || !on->isBoolean() || !on->boolean()) continue;
    }
    auto w = normalWindow(desk.cursors, entry);
    if (w && w->id == number) return w;
  }
  return std::nullopt;
}

bool near(const Rect& a, const Rect& b) {
  Rect s = standardized(a);
  Rect t = standardized(b);
  // Written so that any NaN makes the answer false.
  return std::fabs(s.x - t.x) <= 1 && std::fabs(s.y - t.y) <= 1 && std::fabs(s.width - t.width) <= 1 &&
         std::fabs(s.height - t.height) <= 1;
}

}  // namespace deskpilot
