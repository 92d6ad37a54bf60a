#include "actions/activation_vetting.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/app_focused_element.hpp"
#include "core/envelope.hpp"
#include "core/own_pid.hpp"
#include "input/input_routing.hpp"
#include "input/pointer_target.hpp"
#include "input/pointer_windows.hpp"

namespace deskpilot {

using platform::AXError;
using platform::CFValue;
using platform::Element;
using support::json::Value;

namespace {

constexpr float kVettingTimeout = 1.0f;
// Entries of the open-menu queue walked at most.
constexpr std::size_t kMaxQueuedMenus = 64;

const std::vector<std::string> kRole{"AXRole"};
const std::vector<std::string> kParent{"AXParent"};
const std::vector<std::string> kMenuBar{"AXMenuBar"};

bool holds(const std::vector<Element>& list, const Element& element) {
  return std::find(list.begin(), list.end(), element) != list.end();
}

bool hasRole(MenuPolicy& policy, const Element& element, std::string_view role) {
  auto v = policy.read(element, kRole);
  return v[0] && v[0]->isString() && v[0]->string() == role;
}

// The element an accessibility hit test at the point finds, asked of the
// system-wide element or an application's element; the call takes the point
// in single precision.
std::optional<Element> elementAt(platform::Accessibility& ax, const Element& asked, double x, double y) {
  auto hit = ax.copyElementAtPosition(asked, static_cast<float>(x), static_cast<float>(y));
  if (!hit || !*hit) return std::nullopt;
  return **hit;
}

// The pointer event is aimed at a background window and its point lies on
// a clear surface of that window, as posting would judge it.
bool onBackgroundSurface(const Desk& desk, const InputEvent& event) {
  if (!event.pid || !event.windowOnly.value_or(false) || !event.windowNumber) return false;
  auto window = pointerWindow(desk.services.windowServer, desk.cursors, *event.windowNumber, *event.pid);
  return window && clearPointerSurface(desk.services.windowServer, desk.services.events, desk.cursors, *window,
                                       {*event.x, *event.y}, event.menuBarPlaceholder);
}

// One keyboard vetting: the receiving application, its focus, and the walk
// over its open menus.
class KeyboardVetting {
 public:
  KeyboardVetting(const Desk& desk, MenuPolicy& policy) : desk_(desk), policy_(policy) {}

  bool refused(const Element& systemWide, const InputEvent& event, bool allowSelected) {
    if (!receiver(systemWide, event)) {
      policy_.setUnread();
      return false;
    }
    if (focused_ && hasRole(policy_, focused_, "AXMenuItem")) {
      if (policy_.refusedMenu(focused_)) return true;
      focusedItem_ = focused_;
      if (climbFromFocusedItem()) return true;
    }
    if (queueOpenMenus()) return true;
    if (queue_.empty()) {
      if (!selectedBarItems_.empty() || focusedItem_) policy_.setUnread();
      return false;
    }
    // Text typed while any menu is open would reach that menu.
    if (!allowSelected) return true;
    return walk();
  }

 private:
  // The application that receives the event and its focused element; false
  // when the application is not established.
  bool receiver(const Element& systemWide, const InputEvent& event) {
    platform::Accessibility& ax = desk_.services.accessibility;
    if (!event.pid) {
      auto app = ax.copyAttributeValue(systemWide, "AXFocusedApplication");
      if (!app || !app->isElement()) return false;
      app_ = app->element();
      auto focused = ax.copyAttributeValue(systemWide, "AXFocusedUIElement");
      if (focused) {
        if (focused->isElement()) focused_ = focused->element();
      } else if (focused.error() != AXError::NoValue && focused.error() != AXError::AttributeUnsupported) {
        policy_.setUnread();
      }
      return true;
    }
    auto application = keyboardDestination(desk_.services.workspace, event);
    if (!application) return false;
    app_ = ax.createApplication(application->pid);
    auto focused = appFocusedElement(ax, application->pid).second;
    if (!focused) return false;
    focused_ = *focused;
    return true;
  }

  // The ancestors of the focused menu item, nearest first. True when the
  // request was cancelled on the way.
  bool climbFromFocusedItem() {
    Element current = focusedItem_;
    for (int step = 0; step < MenuPolicy::kMaxSteps; ++step) {
      if (policy_.cancelled()) return true;
      auto parent = policy_.read(current, kParent)[0];
      if (!parent || !parent->isElement()) break;
      chain_.push_back(parent->element());
      current = parent->element();
    }
    return false;
  }

  // Context and pop-up menus, the menus of the menu bar that are open or
  // belong to a selected menu-bar item, and the menus above the focused
  // item. True when the answer is already a refusal (or a cancellation).
  bool queueOpenMenus() {
    for (const auto& child : policy_.children(app_)) {
      if (policy_.cancelled()) return true;
      if (hasRole(policy_, child, "AXMenu")) queue_.push_back(child);
    }
    if (policy_.cancelled()) return true;
    auto bar = policy_.read(app_, kMenuBar)[0];
    if (bar && bar->isElement()) {
      selectedBarItems_ = policy_.children(bar->element(), "AXSelectedChildren");
      for (const auto& item : selectedBarItems_) {
        if (policy_.refusedMenu(item)) return true;
      }
      for (const auto& item : policy_.children(bar->element())) {
        if (policy_.cancelled()) return true;
        bool selected = holds(selectedBarItems_, item);
        for (const auto& menu : policy_.children(item)) {
          if (policy_.cancelled()) return true;
          if (selected || policy_.visibleMenu(menu)) queue_.push_back(menu);
        }
      }
    }
    for (const auto& ancestor : chain_) {
      if (policy_.cancelled()) return true;
      if (hasRole(policy_, ancestor, "AXMenu")) queue_.push_back(ancestor);
    }
    return false;
  }

  // Every open menu's highlighted items and the submenus they open.
  bool walk() {
    std::vector<Element> walked;
    for (std::size_t next = 0; next < queue_.size(); ++next) {
      if (policy_.cancelled() || next == kMaxQueuedMenus) {
        policy_.setUnread();
        return false;
      }
      Element menu = queue_[next];
      if (holds(walked, menu)) continue;
      walked.push_back(menu);
      if (policy_.isAppleMenu(menu)) return true;
      auto selected = policy_.children(menu, "AXSelectedChildren");
      // A menu that highlights nothing itself while focus sits on one of
      // its items.
      if (selected.empty() && focusedItem_ && holds(chain_, menu)) selected.push_back(focusedItem_);
      if (selected.empty()) {
        policy_.setUnread();
        return false;
      }
      for (const auto& item : selected) {
        if (policy_.cancelled()) return true;
        if (policy_.refusedMenu(item)) return true;
        for (const auto& submenu : policy_.children(item)) {
          if (policy_.cancelled()) return true;
          if (policy_.visibleMenu(submenu)) queue_.push_back(submenu);
        }
      }
    }
    return false;
  }

  const Desk& desk_;
  MenuPolicy& policy_;
  Element app_;
  // A null element when there is none.
  Element focused_;
  Element focusedItem_;
  std::vector<Element> chain_;
  std::vector<Element> selectedBarItems_;
  std::vector<Element> queue_;
};

}  // namespace

bool keyboardRefused(const Desk& desk, MenuPolicy& policy, const Element& systemWide, const InputEvent& event,
                     bool allowSelected) {
  return KeyboardVetting(desk, policy).refused(systemWide, event, allowSelected);
}

Value checkActivation(const Desk& desk, MenuPolicy& policy, const InputEvent& event) {
  platform::Accessibility& ax = desk.services.accessibility;
  Element systemWide = ax.createSystemWide();
  (void)ax.setMessagingTimeout(systemWide, kVettingTimeout);

  if (event.type == "mouse" && (event.event == "down" || event.event == "up")) {
    if (!event.x || !event.y) return failed(kPointerActivationNeedsPoint);
    std::optional<Element> hit;
    if (!event.pid) {
      auto windows = pointerWindows(desk.services.windowServer, desk.cursors, {*event.x, *event.y});
      if (canHitTestSystem(windows)) hit = elementAt(ax, systemWide, *event.x, *event.y);
    } else if (*event.pid != ownPid()) {
      // This process's own windows are never hit-tested.
      Element app = ax.createApplication(*event.pid);
      (void)ax.setMessagingTimeout(app, kVettingTimeout);
      hit = elementAt(ax, app, *event.x, *event.y);
    }
    if (hit) return policy.activationResult(policy.refusedMenu(*hit));
    if (!onBackgroundSurface(desk, event)) policy.setUnread();
    return policy.activationResult(false);
  }
  bool activatingKey = event.keyCode == kReturnKey || event.keyCode == kSpaceKey || event.keyCode == kKeypadEnterKey;
  if (event.type == "key" && event.down.value_or(false) && !event.modifier.value_or(false) && activatingKey) {
    return policy.activationResult(keyboardRefused(desk, policy, systemWide, event, true));
  }
  if (event.type == "text" && event.text && passesActivationTextTest(*event.text)) {
    return policy.activationResult(keyboardRefused(desk, policy, systemWide, event, false));
  }
  return policy.activationResult(false);
}

}  // namespace deskpilot
