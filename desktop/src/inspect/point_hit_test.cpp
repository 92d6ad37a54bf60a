#include "inspect/point_hit_test.hpp"

#include <utility>

#include "inspect/observation_lookup.hpp"
#include "observe/foreground_window.hpp"
#include "reading/window_list.hpp"

namespace deskpilot {

using platform::AXError;
using platform::Element;
using support::json::Array;
using support::json::Object;
using support::json::Value;

namespace {

bool isMenuRole(const std::optional<platform::CFValue>& role) {
  if (!role || !role->isString()) return false;
  const std::string& r = role->string();
  return r == "AXMenuItem" || r == "AXMenuBarItem" || r == "AXMenu";
}

// The observed window the hit element belongs to: its own "AXWindow", or,
// for an element of an open menu, the foreground window when the
// observation records that window for the element's process.
std::optional<std::string> hitWindow(const Desk& desk, const AXReader& reader, const Observation& observation,
                                     const Element& systemWide, const Element& element, const Chain& hitChain,
                                     std::optional<pid_t> hitPid, const std::optional<std::string>& windowId) {
  if (auto window = reader.readAttribute(element, "AXWindow", std::nullopt)) {
    if (auto key = observedWindowKey(observation, *window)) return key;
  }
  // Menus have no window of their own; the nearest observed element on the
  // way up tells whether the hit lies in one.
  std::optional<std::size_t> nearest;
  for (const auto& entry : hitChain) {
    if (entry) {
      nearest = entry;
      break;
    }
  }
  if (!nearest) return std::nullopt;
  if (!isMenuRole(reader.readAttribute(observation.refs[*nearest], "AXRole", std::nullopt))) return std::nullopt;
  auto foreground = foregroundWindow(desk, reader, onScreenWindows(desk.services.windowServer, desk.cursors),
                                     systemWide, std::nullopt)
                        .first;
  if (!foreground) return std::nullopt;
  std::string scoped = desk.registry.scopedWindowId(*foreground, windowId);
  std::optional<pid_t> recorded;
  if (auto it = observation.pids.find(scoped); it != observation.pids.end()) recorded = it->second;
  // An unrecorded window and an unknown hit process count as the same.
  if (recorded != hitPid) return std::nullopt;
  return scoped;
}

}  // namespace

Chain chain(platform::Accessibility& ax, const Element& element, const std::vector<Element>& refs) {
  Chain out;
  Element current = element;
  while (true) {
    out.push_back(observedIndex(refs, current));
    if (out.size() >= kMaxChainEntries) break;
    auto parent = ax.copyAttributeValue(current, "AXParent");
    if (!parent || !parent->isElement()) break;
    current = parent->element();
  }
  return out;
}

Value hitStatus(std::string_view status) { return Object{{"status", status}}; }

Value hitFound(const Chain& hitChain) {
  Array entries;
  entries.reserve(hitChain.size());
  for (const auto& entry : hitChain) entries.push_back(entry ? Value(static_cast<std::uint64_t>(*entry)) : Value());
  return Object{{"status", "ok"}, {"chain", std::move(entries)}};
}

ElementHit hitTest(platform::Accessibility& ax, const Element& asked, platform::Point point) {
  // The call takes the point in single precision; a success may come
  // without an element.
  auto found = ax.copyElementAtPosition(asked, static_cast<float>(point.x), static_cast<float>(point.y));
  if (!found) return ElementHit{std::nullopt, hitStatus(found.error() == AXError::NoValue ? "none" : "unavailable")};
  if (!*found) return ElementHit{std::nullopt, hitStatus("none")};
  return ElementHit{**found, nullptr};
}

std::optional<std::uint32_t> windowAt(std::span<const PointerWindow> windows, std::optional<pid_t> hitPid) {
  std::optional<std::uint32_t> remembered;
  for (const auto& window : windows) {
    if (window.layer == 0) return remembered ? remembered : window.number;
    if (hitPid && !remembered && window.owner == hitPid) remembered = window.number;
  }
  return remembered;
}

PointHit pointHitTest(const Desk& desk, const AXReader& reader, const Observation& observation,
                      const Element& systemWide, platform::Point point, const std::optional<std::string>& windowId) {
  PointHit out;
  platform::Accessibility& ax = desk.services.accessibility;
  if (!canHitTestSystem(pointerWindows(desk.services.windowServer, desk.cursors, point))) {
    out.hit = hitStatus("unavailable");
    return out;
  }
  ElementHit found = hitTest(ax, systemWide, point);
  std::optional<pid_t> hitPid;
  if (!found.element) {
    out.hit = std::move(found.status);
  } else {
    const Element& element = *found.element;
    Chain hitChain = chain(ax, element, observation.refs);
    out.hit = hitFound(hitChain);
    if (auto pid = ax.getPid(element)) hitPid = *pid;
    out.hitWindowId = hitWindow(desk, reader, observation, systemWide, element, hitChain, hitPid, windowId);
  }
  auto windows = pointerWindows(desk.services.windowServer, desk.cursors, point);
  if (auto number = windowAt(windows, hitPid)) {
    // The id an identity took over for the window, when one did.
    std::string id = desk.registry.publicWindowId(serverWindowId(*number));
    out.windowAtPoint = desk.registry.scopedWindowId(id, windowId);
  }
  return out;
}

}  // namespace deskpilot
