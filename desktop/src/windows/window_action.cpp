#include "windows/window_action.hpp"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "reading/ax_reader.hpp"
#include "reading/window_list.hpp"
#include "windows/observed_window.hpp"
#include "windows/window_display.hpp"

namespace deskpilot {

using platform::CFValue;
using platform::Element;
using support::json::Value;

namespace {

// Every accessibility call on the window waits at most this long.
constexpr float kWindowTimeout = 1.0f;

bool finite(const std::optional<double>& v) { return v && std::isfinite(*v); }

// The frame of a tiled window in the work area, or nothing for a layout
// outside the list.
std::optional<Rect> tiledFrame(std::string_view layout, const Rect& area, const Rect& current) {
  double midX = area.x + area.width * 0.5;
  double midY = area.y + area.height * 0.5;
  if (layout == "left") return Rect{area.x, area.y, area.width * 0.5, area.height};
  if (layout == "right") return Rect{midX, area.y, area.width * 0.5, area.height};
  if (layout == "top") return Rect{area.x, area.y, area.width, area.height * 0.5};
  if (layout == "bottom") return Rect{area.x, midY, area.width, area.height * 0.5};
  if (layout == "fill") return area;
  if (layout == "center") {
    return Rect{midX - current.width * 0.5, midY - current.height * 0.5, current.width, current.height};
  }
  return std::nullopt;
}

std::string writeFailure(platform::AXError error) {
  return "The accessibility API reported error " + std::to_string(platform::code(error)) +
         " after setting window bounds";
}

}  // namespace

std::optional<WindowActionRequest> WindowActionRequest::fromJson(const Value& value) {
  WindowActionRequest r;
  decoding::Fields f(value);
  f.required("observationId", r.observationId);
  f.required("windowId", r.windowId);
  f.required("action", r.action);
  f.optional("x", r.x);
  f.optional("y", r.y);
  f.optional("width", r.width);
  f.optional("height", r.height);
  f.optional("layout", r.layout);
  if (!f.ok()) return std::nullopt;
  return r;
}

Value windowAction(const Desk& desk, const WindowActionRequest& request, std::uint64_t requestId) {
  platform::Accessibility& ax = desk.services.accessibility;
  platform::ProcessInfo& clock = desk.services.processInfo;
  Registry& registry = desk.registry;
  if (!ax.isProcessTrusted()) return accessibilityMissing();
  if (registry.isCancelled(requestId)) return cancelledResult();

  auto observation = registry.observation(request.observationId);
  if (!observation) return failed(kWindowNotInObservation);
  auto found = findObservedWindow(registry, observation->windows, request.windowId);
  if (found == observation->windows.end()) return failed(kWindowNotInObservation);
  const Element& window = found->second;
  (void)ax.setMessagingTimeout(window, kWindowTimeout);

  AXReader reader(ax, clock);
  auto current = reader.readFrame(window, std::nullopt);
  if (!current) return failed(kCannotReadWindowBounds);

  // Settable before anything about the values, for every action.
  bool writePosition = request.action != kActionResizeWindow;
  bool writeSize = request.action != kActionMoveWindow && request.layout != "center";
  for (auto [attribute, written] : {std::pair{"AXPosition", writePosition}, std::pair{"AXSize", writeSize}}) {
    if (!written) continue;
    auto settable = ax.isAttributeSettable(window, attribute);
    if (!settable || !*settable) return unsupportedResult();
  }

  Rect target;
  if (request.action == kActionMoveWindow) {
    if (!finite(request.x) || !finite(request.y)) return failed(kInvalidWindowPosition);
    target = Rect{*request.x, *request.y, current->width, current->height};
  } else if (request.action == kActionResizeWindow) {
    if (!finite(request.width) || !finite(request.height) || !(*request.width > 0) || !(*request.height > 0)) {
      return failed(kInvalidWindowSize);
    }
    target = Rect{current->x, current->y, *request.width, *request.height};
  } else if (request.action == kActionTileWindow) {
    auto area = windowWorkAreaOnMainThread(desk.services, *current);
    if (!area) return failed(kCannotFindWindowDisplay);
    if (!request.layout) return failed(kInvalidWindowLayout);
    auto tiled = tiledFrame(*request.layout, *area, *current);
    if (!tiled) return failed(kInvalidWindowLayout);
    target = *tiled;
  } else {
    return unsupportedResult();
  }

  // Both values are made, also when only one of them is written.
  const std::optional<CFValue> position = ax.createPointValue(platform::Point{target.x, target.y});
  const std::optional<CFValue> size = ax.createSizeValue(platform::Size{target.width, target.height});
  if (!position || !size) return failed(kCannotEncodeWindowBounds);

  // Whether the window server shows the window before the writes: such a
  // window has to be seen at its new bounds before the action counts.
  bool shown = windowInfo(desk, request.windowId, true).has_value();

  // The size first, so that a window moved near a screen edge is not pushed
  // back by its old size.
  for (auto [attribute, value, written] :
       {std::tuple{"AXSize", &*size, writeSize}, std::tuple{"AXPosition", &*position, writePosition}}) {
    if (!written) continue;
    if (registry.isCancelled(requestId)) return cancelledResult();
    if (auto set = ax.setAttributeValue(window, attribute, *value); !set) {
      return failed(kCodeActionResultUnknown, writeFailure(set.error()));
    }
  }

  auto result = reader.readFrame(window, std::nullopt);
  if (!result) return failed(kCodeActionResultUnknown, kCannotReadResultingBounds);

  // The application's report counts once the window server shows it. A
  // window the server has shown and then no longer lists (closed,
  // minimized, on another Space) was never seen at these bounds; one it
  // never showed on screen has nothing to compare. The deadline is on the
  // uptime clock, which a change of the wall clock cannot stretch.
  double deadline = clock.systemUptime() + kBoundsConfirmSeconds;
  for (;;) {
    auto entry = windowInfo(desk, request.windowId, true);
    if (!entry) {
      if (shown) return failed(kCodeActionResultUnknown, kWindowLeftScreen);
      break;
    }
    shown = true;
    if (near(entry->bounds, *result)) break;
    if (registry.isCancelled(requestId)) return cancelledResult();
    if (!(clock.systemUptime() < deadline)) return failed(kCodeActionResultUnknown, kServerShowsOldBounds);
    clock.sleepFor(kBoundsConfirmPollSeconds);
  }
  return support::json::Object{{"outcome", "ok"}, {"bounds", json(result)}};
}

}  // namespace deskpilot
