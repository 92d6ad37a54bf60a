#include "inspect/target_app_focus.hpp"

#include <string>
#include <vector>

#include "core/app_focused_element.hpp"

namespace deskpilot {

using platform::AXError;
using platform::CFValue;
using platform::Element;
using support::json::Object;
using support::json::Value;

namespace {

constexpr float kTargetTimeout = 1.0f;

bool isText(const std::optional<CFValue>& value, std::string_view text) {
  return value && value->isString() && value->string() == text;
}

bool isElement(const std::optional<CFValue>& value, const Element& element) {
  return value && value->isElement() && value->element() == element;
}

}  // namespace

bool focusBelongsToWindow(const AXReader& reader, const Element& focused, const Element& window, const Budget& budget) {
  auto focusWindow = reader.readAttribute(focused, "AXWindow", budget);
  if (!focusWindow) return false;
  if (isElement(focusWindow, window)) return true;
  // Web content reports a group as its window; the real window lies above.
  if (!focusWindow->isElement() || !isText(reader.readAttribute(focusWindow->element(), "AXRole", budget), "AXGroup")) {
    return false;
  }
  Element current = focused;
  for (int step = 0; step < kMaxFocusParentSteps; ++step) {
    auto parent = reader.readAttribute(current, "AXParent", budget);
    if (!parent || !parent->isElement()) return false;
    if (parent->element() == window) return true;
    auto role = reader.readAttribute(parent->element(), "AXRole", budget);
    if (!role || !role->isString()) return false;
    if (isText(role, "AXWindow") || isText(role, "AXSheet") || isText(role, "AXApplication")) return false;
    if (parent->element() == current) return false;
    current = parent->element();
  }
  return false;
}

Value processStartedAt(const std::optional<platform::RunningApplication>& application) {
  if (!application || application->terminated || !application->launchDate) return nullptr;
  return *application->launchDate;
}

Value targetAppFocus(const AXReader& reader, platform::Workspace& workspace, const Element& window, pid_t pid,
                     const std::optional<Element>& observedFocus) {
  platform::Accessibility& ax = reader.accessibility();
  auto mainValue = reader.readAttribute(window, "AXMain", std::nullopt);
  bool main = mainValue && mainValue->isBoolean() && mainValue->boolean();

  auto [code, focused] = appFocusedElement(ax, pid);
  bool mainWindow = false;
  std::string_view focus = "unavailable";
  if (!focused) {
    if (observedFocus && code == AXError::NoValue) focus = "changed";
  } else {
    (void)ax.setMessagingTimeout(*focused, kTargetTimeout);
    bool belongs =
        main && focusBelongsToWindow(reader, *focused, window, DesktopReadBudget{reader.uptime() + kFocusWalkSeconds});
    static const std::vector<std::string> kRoles{"AXRole", "AXSubrole"};
    auto roles = reader.readAttributes(*focused, kRoles, std::nullopt);
    bool secure = roles && (isText((*roles)[0], "AXSecureTextField") || isText((*roles)[1], "AXSecureTextField"));
    if (observedFocus) focus = *observedFocus == *focused ? "same" : "changed";
    mainWindow = main && belongs && !secure;
  }
  return Object{{"pid", pid},
                {"mainWindow", mainWindow},
                {"focus", focus},
                {"processStartedAt", processStartedAt(workspace.runningApplication(pid))}};
}

}  // namespace deskpilot
