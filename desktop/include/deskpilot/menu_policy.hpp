#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deskpilot/ax_reader.hpp"
#include "deskpilot/registry.hpp"
#include "deskpilot/reserved_chord.hpp"

namespace deskpilot {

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
  // Menu bars read for this request, with their menu-bar items.
  std::vector<std::pair<platform::Element, std::vector<platform::Element>>>& bars() { return bars_; }

  std::vector<std::optional<platform::CFValue>> read(const platform::Element& element,
                                                     std::span<const std::string> names);
  std::vector<platform::Element> children(const platform::Element& element,
                                          std::string_view attribute = "AXChildren");
  // An open menu.
  bool visibleMenu(const platform::Element& element);
  // The Apple menu or its menu-bar item.
  bool isAppleMenu(const platform::Element& element);
  // The position of the element's menu-bar item in its menu bar (0 for the
  // first), or nothing outside a menu bar.
  std::optional<std::size_t> menuBarPosition(const platform::Element& element);

 private:
  bool cancelled() { return registry_.isCancelled(id_); }

  const AXReader& reader_;
  Registry& registry_;
  std::uint64_t id_;
  std::optional<std::vector<ReservedChord>> policy_;
  Budget budget_;
  std::vector<std::pair<platform::Element, std::vector<platform::Element>>> bars_;
  bool unread_ = false;
};

// Whether a typed text would activate what has focus: it holds Enter (U+0003),
// a line feed, a carriage return or a space.
bool passesActivationTextTest(std::string_view text);

}  // namespace deskpilot
