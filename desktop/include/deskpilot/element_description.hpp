#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "deskpilot/ax_reader.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The attributes read for every described element; positions matter.
inline const std::array<std::string, 11> elementAttributes{
    "AXRole",    "AXSubrole", "AXTitle",    "AXDescription", "AXNumberOfCharacters", "AXEnabled",
    "AXFocused", "AXPosition", "AXSize",    "AXSelected",    "AXDisclosing"};

// Action names kept per element, and the longest name kept.
inline constexpr std::size_t kMaxActions = 16;
inline constexpr std::size_t kMaxActionNameLength = 64;

struct ElementDescription {
  std::string role;
  support::json::Object record;  // "facts", "name", "value", "enabled", "focused", "bounds"
};

// One element as the agent sees it; nothing without an "AXRole" text. Texts
// are clipped to `limit` code units and any clipping sets `truncated`.
std::optional<ElementDescription> describe(const AXReader& reader, const platform::Element& element,
                                           std::string_view parentRole, std::int64_t limit, bool& truncated,
                                           const Budget& budget);

// A number as the host shows it in "value": integral numbers without a
// fraction ("1"), others in their shortest form ("0.5").
std::string numberText(const platform::CFValue& number);

}  // namespace deskpilot
