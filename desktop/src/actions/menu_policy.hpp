#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/reserved_chord.hpp"
#include "core/registry.hpp"
#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The failure text when a verdict depends on menus that were not read whole.
inline constexpr std::string_view kMenuStateUnchecked =
    "Menu state could not be checked. Observe again before retrying.";

// The menu reader of one request. Reads that fall short set `unread` so that
// the policy reports the menu state as unknown instead of allowing blindly; a
// cancelled request makes every read give nothing without setting it.
class MenuPolicy {
 public:
  // Children read per element; a longer menu counts as complete.
  static constexpr long kMaxChildren = 64;
  // Longest climb through parents.
  static constexpr int kMaxSteps = 64;

  MenuPolicy(const AXReader& reader, Registry& registry, std::uint64_t id,
             std::optional<std::vector<ReservedChord>> policy, Budget budget)
      : reader_(reader), registry_(registry), id_(id), policy_(std::move(policy)), budget_(budget) {}

  std::uint64_t id() const { return id_; }
  const std::optional<std::vector<ReservedChord>>& policy() const { return policy_; }
  bool unread() const { return unread_; }
  void setUnread() { unread_ = true; }
  // The registry's cancelled test for the request, under its lock alone.
  bool cancelled() { return registry_.isCancelled(id_); }
  // Menu bars read for this request, with their menu-bar items.
  std::vector<std::pair<platform::Element, std::vector<platform::Element>>>& bars() { return bars_; }

  std::vector<std::optional<platform::CFValue>> read(const platform::Element& element,
                                                     std::span<const std::string> names);
  std::vector<platform::Element> children(const platform::Element& element, std::string_view attribute = "AXChildren");
  // An open menu.
  bool visibleMenu(const platform::Element& element);
  // The Apple menu or its menu-bar item.
  bool isAppleMenu(const platform::Element& element);
  // The position of the element's menu-bar item in its menu bar (0 for the
  // first), or nothing outside a menu bar.
  std::optional<std::size_t> menuBarPosition(const platform::Element& element);

  // Whether activating the element must be refused. The element is vetted
  // with its ancestors: an item or menu of the Apple menu, a quit item of the
  // application menu, or a menu item (or the item that opens its submenu)
  // whose shortcut is a reserved chord. Without the host's chords every menu
  // item is refused. A cancelled request is refused.
  bool refusedMenu(const platform::Element& element);

  // The verdict as a result envelope, in this order: cancelled, refused
  // (menuPolicyDenied), menus not read whole ("backend_unavailable"), ok.
  support::json::Value activationResult(bool denied);

 private:
  // Whether a menu item's shortcut is one of the reserved chords; the
  // character is lower-cased already.
  bool refusedShortcut(const std::string& character, std::optional<std::int64_t> modifiers,
                       std::optional<std::int64_t> virtualKey) const;

  const AXReader& reader_;
  Registry& registry_;
  std::uint64_t id_;
  std::optional<std::vector<ReservedChord>> policy_;
  Budget budget_;
  std::vector<std::pair<platform::Element, std::vector<platform::Element>>> bars_;
  bool unread_ = false;
};

// The modifier text of a menu item's "AXMenuItemCmdModifiers": "shift" for
// bit 0, "alt" for bit 1, "control" for bit 2, "meta" unless bit 3 (no
// Command) is set, sorted and joined by "+".
std::string menuModifierText(std::int64_t modifiers);

// Whether a typed text would activate what has focus: it holds Enter (U+0003),
// a line feed, a carriage return or a space.
bool passesActivationTextTest(std::string_view text);

}  // namespace deskpilot
