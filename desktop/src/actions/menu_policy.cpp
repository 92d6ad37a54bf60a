#include "actions/menu_policy.hpp"

#include <algorithm>
#include <cmath>

#include "core/envelope.hpp"
#include "support/text/spaces_and_tabs.hpp"
#include "support/text/utf16.hpp"

namespace deskpilot {

using platform::CFValue;
using platform::Element;
using support::json::Value;

namespace {

// Without a budget each menu read may wait this long.
constexpr float kUnbudgetedTimeout = 1.0f;

bool isText(const std::optional<CFValue>& v, std::string_view text) {
  return v && v->isString() && v->string() == text;
}

std::string textOf(const std::optional<CFValue>& v) { return v && v->isString() ? v->string() : std::string(); }

// A number attribute as an integer, as the system's integer value of a
// number object gives it (a fraction is cut off).
std::optional<std::int64_t> integerOf(const std::optional<CFValue>& v) {
  if (!v || !v->isNumber()) return std::nullopt;
  if (v->kind() == CFValue::Kind::Integer) return v->integer();
  double d = v->number();
  if (!std::isfinite(d) || std::fabs(d) >= 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

// Titles and command characters compare lower-cased.
std::string lowercased(std::string_view text) {
  auto lower = support::text::lowercase_utf8(text);
  return lower ? std::move(*lower) : std::string(text);
}

// The application menu's quit item: "Quit", "Quit Notes", "Quit…", "Quit...".
bool isQuitTitle(const std::string& lowerTitle) {
  return lowerTitle == "quit" || lowerTitle.starts_with("quit ") || lowerTitle.starts_with("quit\u2026") ||
         lowerTitle.starts_with("quit...");
}

constexpr std::int64_t kEscapeKey = 53;

}  // namespace

std::vector<std::optional<CFValue>> MenuPolicy::read(const Element& element, std::span<const std::string> names) {
  std::vector<std::optional<CFValue>> none(names.size());
  if (cancelled()) return none;
  if (!budget_) (void)reader_.accessibility().setMessagingTimeout(element, kUnbudgetedTimeout);
  auto values = reader_.readAttributes(element, names, budget_);
  if (!values) {
    unread_ = true;
    return none;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "AXRole" && !((*values)[i] && (*values)[i]->isString())) unread_ = true;
  }
  return std::move(*values);
}

std::vector<Element> MenuPolicy::children(const Element& element, std::string_view attribute) {
  if (cancelled()) return {};
  if (!budget_) (void)reader_.accessibility().setMessagingTimeout(element, kUnbudgetedTimeout);
  ElementList list = reader_.elements(element, attribute, kMaxChildren, budget_);
  if (list.unread) {
    unread_ = true;
    return std::move(list.items);
  }
  long have = static_cast<long>(list.items.size());
  bool complete = list.total > kMaxChildren ? have == kMaxChildren : have == list.total;
  if (!complete) unread_ = true;
  return std::move(list.items);
}

bool MenuPolicy::visibleMenu(const Element& element) {
  static const std::vector<std::string> kNames{"AXRole", "AXVisible", "AXPosition", "AXSize"};
  auto v = read(element, kNames);
  if (!isText(v[0], "AXMenu")) return false;
  if (v[1] && v[1]->isBoolean()) return v[1]->boolean();
  auto f = frame(v[2], v[3]);
  return f && f->width > 0 && f->height > 0;
}

bool MenuPolicy::isAppleMenu(const Element& element) {
  static const std::vector<std::string> kRole{"AXRole"};
  static const std::vector<std::string> kTitle{"AXTitle"};
  if (menuBarPosition(element) == std::optional<std::size_t>(0)) return true;
  if (!isText(read(element, kRole)[0], "AXMenu")) return false;
  for (const auto& child : children(element)) {
    if (cancelled()) return false;
    if (isText(read(child, kTitle)[0], "About This Mac")) return true;
  }
  return false;
}

std::optional<std::size_t> MenuPolicy::menuBarPosition(const Element& element) {
  static const std::vector<std::string> kRoleAndParent{"AXRole", "AXParent"};
  static const std::vector<std::string> kRole{"AXRole"};
  Element current = element;
  std::optional<Element> bar;
  for (int step = 0; step < kMaxSteps; ++step) {
    if (cancelled()) return std::nullopt;
    auto v = read(current, kRoleAndParent);
    if (!v[0] || !v[0]->isString()) return std::nullopt;
    const std::string& role = v[0]->string();
    if (role != "AXMenu" && role != "AXMenuItem" && role != "AXMenuBarItem") return std::nullopt;
    if (!v[1] || !v[1]->isElement()) return std::nullopt;
    if (role == "AXMenuBarItem") {
      bar = v[1]->element();
      break;
    }
    current = v[1]->element();
  }
  if (!bar) return std::nullopt;

  auto cached = std::find_if(bars_.begin(), bars_.end(), [&](const auto& entry) { return entry.first == *bar; });
  if (cached == bars_.end()) {
    std::vector<Element> items;
    for (const auto& child : children(*bar)) {
      if (cancelled()) return std::nullopt;
      if (isText(read(child, kRole)[0], "AXMenuBarItem")) items.push_back(child);
    }
    bars_.emplace_back(*bar, std::move(items));
    cached = bars_.end() - 1;
  }
  auto found = std::find(cached->second.begin(), cached->second.end(), current);
  if (found == cached->second.end()) return std::nullopt;
  return static_cast<std::size_t>(found - cached->second.begin());
}

bool MenuPolicy::refusedMenu(const Element& element) {
  static const std::vector<std::string> kNames{
      "AXRole", "AXParent", "AXTitle", "AXMenuItemCmdChar", "AXMenuItemCmdModifiers", "AXMenuItemCmdVirtualKey"};
  Element current = element;
  for (int level = 0; level < kMaxSteps; ++level) {
    if (cancelled()) return true;
    auto v = read(current, kNames);
    if (!v[0] || !v[0]->isString()) return false;
    const std::string& role = v[0]->string();
    if (role == "AXMenuBarItem" || role == "AXMenu") {
      if (isAppleMenu(current)) return true;
    } else if (role == "AXMenuItem") {
      if (isAppleMenu(current)) return true;
      if (!policy_) return true;
      std::string title = lowercased(support::text::trim_spaces_and_tabs(textOf(v[2])));
      // Titles count only in the application menu, where the quit item is.
      if (menuBarPosition(current) == std::optional<std::size_t>(1) && isQuitTitle(title)) return true;
      if (refusedShortcut(lowercased(textOf(v[3])), integerOf(v[4]), integerOf(v[5]))) return true;
    }
    if (!v[1] || !v[1]->isElement()) return false;
    current = v[1]->element();
  }
  return false;
}

bool MenuPolicy::refusedShortcut(const std::string& character, std::optional<std::int64_t> modifiers,
                                 std::optional<std::int64_t> virtualKey) const {
  if (character.empty() && !virtualKey) return false;
  std::string flags = menuModifierText(modifiers.value_or(0));
  for (const auto& chord : *policy_) {
    if (chord.flags != flags) continue;
    if (virtualKey && *virtualKey == chord.key) return true;
    if (chord.character && *chord.character == character) return true;
    if (chord.key == kEscapeKey && (character == "\x1b" || character == "\u238B")) return true;
  }
  return false;
}

Value MenuPolicy::activationResult(bool denied) {
  if (cancelled()) return cancelledResult();
  if (denied) return menuPolicyDenied();
  if (unread_) return failed(kCodeBackendUnavailable, kMenuStateUnchecked);
  return okResult();
}

std::string menuModifierText(std::int64_t modifiers) {
  // Already in ascending order.
  std::vector<std::string_view> names;
  if (modifiers & 2) names.push_back("alt");
  if (modifiers & 4) names.push_back("control");
  if (!(modifiers & 8)) names.push_back("meta");
  if (modifiers & 1) names.push_back("shift");
  std::string text;
  for (auto name : names) {
    if (!text.empty()) text += '+';
    text += name;
  }
  return text;
}

bool passesActivationTextTest(std::string_view text) {
  // In UTF-8 these bytes only ever stand for these scalars.
  return std::any_of(text.begin(), text.end(), [](char c) { return c == 0x03 || c == '\n' || c == '\r' || c == ' '; });
}

}  // namespace deskpilot
