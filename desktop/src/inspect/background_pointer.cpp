#include "inspect/background_pointer.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "input/pointer_target.hpp"
#include "input/runs_chromium.hpp"
#include "inspect/observation_lookup.hpp"
#include "inspect/point_hit_test.hpp"
#include "inspect/target_app_focus.hpp"
#include "reading/window_list.hpp"

namespace deskpilot {

using platform::CFValue;
using platform::Element;
using support::json::Object;
using support::json::Value;

namespace {

constexpr float kBackgroundTimeout = 1.0f;

bool isSecureText(const std::optional<CFValue>& value) {
  return value && value->isString() && value->string() == "AXSecureTextField";
}

// The one off-screen untitled window of the target's application, other
// than the target, that covers the point.
std::optional<OnScreenWindow> placeholderCandidate(const Desk& desk, const OnScreenWindow& target,
                                                   platform::Point point) {
  auto list = desk.services.windowServer.copyWindowInfo(kAllWindowListOptions, platform::kCGNullWindowID);
  if (!list || !list->isArray()) return std::nullopt;
  std::optional<OnScreenWindow> candidate;
  for (const auto& entry : list->array()) {
    if (!isOffScreenUntitledWindow(entry)) continue;
    auto window = normalWindow(desk.cursors, entry);
    if (!window || window->pid != target.pid || window->id == target.id) continue;
    if (!contains(window->bounds, point.x, point.y)) continue;
    if (candidate) return std::nullopt;
    candidate = std::move(window);
  }
  return candidate;
}

// The application's accessibility windows: the first "AXWindows" (at most
// kMaxPlaceholderAXWindows, all of which must read) and its main and focused
// windows, under the search's budget; nothing when the list cannot be told
// whole or changed while it was read.
std::optional<std::vector<Element>> applicationWindows(const AXReader& reader, const Element& application, pid_t pid,
                                                       const Budget& budget) {
  platform::Accessibility& ax = reader.accessibility();
  auto count = [&] {
    return reader.budgeted(application, budget, [&] { return ax.getAttributeValueCount(application, "AXWindows"); });
  };
  auto n = count();
  if (!n || *n < 0 || *n > kMaxPlaceholderAXWindows) return std::nullopt;
  std::vector<Element> windows;
  if (*n > 0) {
    long wanted = *n;
    auto values = reader.budgeted(application, budget,
                                  [&] { return ax.copyAttributeValues(application, "AXWindows", 0, wanted); });
    if (!values || !values->isArray() || values->array().size() != static_cast<std::size_t>(wanted)) {
      return std::nullopt;
    }
    for (const auto& value : values->array()) {
      if (!value.isElement()) return std::nullopt;
      windows.push_back(value.element());
    }
  }
  for (const auto& window : reader.mainAndFocusedWindows(application, pid, budget)) {
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  }
  auto again = count();
  if (!again || *again != *n) return std::nullopt;
  return windows;
}

}  // namespace

std::optional<std::uint32_t> offSpaceMenuBarPlaceholder(const Desk& desk, const AXReader& reader,
                                                        const Element& application, const Element& hit,
                                                        const OnScreenWindow& target, platform::Point point) {
  // Only a window on another Space has such a stand-in.
  if (windowInfo(desk, serverWindowId(target.id), true)) return std::nullopt;
  auto menuBar = reader.readAttribute(application, "AXMenuBar", std::nullopt);
  if (!menuBar || !menuBar->isElement() || menuBar->element() != hit) return std::nullopt;
  auto barFrame = reader.readFrame(hit, std::nullopt);
  if (!barFrame || contains(*barFrame, point.x, point.y)) return std::nullopt;
  auto candidate = placeholderCandidate(desk, target, point);
  if (!candidate) return std::nullopt;

  Budget budget = DesktopReadBudget{reader.uptime() + kPlaceholderSearchSeconds};
  auto windows = applicationWindows(reader, application, target.pid, budget);
  if (!windows) return std::nullopt;
  // The target must be the application's only window with its frame, and no
  // other window of the application may lie at the point.
  int matches = 0;
  for (const auto& window : *windows) {
    auto frame = reader.readFrame(window, budget);
    if (!frame || near(*frame, candidate->bounds)) return std::nullopt;
    if (near(*frame, target.bounds)) {
      ++matches;
    } else if (contains(*frame, point.x, point.y)) {
      return std::nullopt;
    }
  }
  if (matches != 1) return std::nullopt;
  return candidate->id;
}

Value backgroundPointer(const Desk& desk, WindowPointerTransport& transport, const AXReader& reader,
                        const Observation& observation, const std::string& windowId, pid_t pid, platform::Point point,
                        bool allowWindowOnly) {
  platform::Accessibility& ax = desk.services.accessibility;
  Element application = ax.createApplication(pid);
  (void)ax.setMessagingTimeout(application, kBackgroundTimeout);

  // The application's own hit test: a window in the background is not what
  // the system-wide one would find.
  ElementHit found = hitTest(ax, application, point);
  Value hit = std::move(found.status);
  std::optional<std::string> hitWindowId;
  bool secure = false;
  if (found.element) {
    const Element& element = *found.element;
    (void)ax.setMessagingTimeout(element, kBackgroundTimeout);
    hit = hitFound(chain(ax, element, observation.refs));
    static const std::vector<std::string> kNames{"AXWindow", "AXRole", "AXSubrole"};
    std::vector<std::optional<CFValue>> v(kNames.size());
    if (auto values = reader.readAttributes(element, kNames, std::nullopt)) v = std::move(*values);
    if (v[0]) {
      if (auto key = observedWindowKey(observation, *v[0])) hitWindowId = desk.registry.scopedWindowId(*key, windowId);
    }
    secure = isSecureText(v[1]) || isSecureText(v[2]);
  }

  auto app = desk.services.workspace.runningApplication(pid);
  auto record = windowInfo(desk, windowId, false);

  bool windowOnly = false;
  std::optional<std::uint32_t> placeholder;
  if (allowWindowOnly) {
    if (!hitWindowId && found.element && record) {
      placeholder = offSpaceMenuBarPlaceholder(desk, reader, application, *found.element, *record, point);
    }
    windowOnly = (!hitWindowId || *hitWindowId == windowId) && record &&
                 clearPointerSurface(desk.services.windowServer, desk.services.events, desk.cursors, *record, point,
                                     placeholder);
  }
  if (windowOnly) hitWindowId = windowId;

  bool chromium = !app || runsChromium(desk.services.fileManager, *app);
  bool transportAvailable = !chromium || (transport.post() && transport.location());

  return Object{
      {"hit", std::move(hit)},
      {"hitWindowId", hitWindowId ? Value(*hitWindowId) : Value()},
      {"secure", secure},
      {"windowOnly", windowOnly},
      {"pid", pid},
      {"menuBarPlaceholder", placeholder ? Value(*placeholder) : Value()},
      {"windowNumber", record ? Value(record->id) : Value()},
      {"processStartedAt", processStartedAt(app)},
      {"chromium", chromium},
      {"transportAvailable", transportAvailable},
  };
}

}  // namespace deskpilot
