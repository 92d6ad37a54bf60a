#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {

// The attributes read for every described element; positions matter.
inline const std::array<std::string, 11> elementAttributes{
    "AXRole",    "AXSubrole",  "AXTitle", "AXDescription", "AXNumberOfCharacters", "AXEnabled",
    "AXFocused", "AXPosition", "AXSize",  "AXSelected",    "AXDisclosing"};

// Action names kept per element, and the longest name kept.
inline constexpr std::size_t kMaxActions = 16;
inline constexpr std::size_t kMaxActionNameLength = 64;

// What was read of one element, as its record will show it.
struct ElementDescription {
  std::string role;
  std::optional<std::string> subrole;
  std::string parentRole;
  std::vector<std::string> actions;
  std::optional<int> checkValue;
  std::optional<bool> disclosing;
  std::optional<bool> selected;
  struct Settable {
    bool value = false;
    bool focused = false;
    bool selected = false;
    bool disclosing = false;
  } settable;
  support::json::Value name;   // a text, or null
  support::json::Value value;  // a text, or null
  std::optional<bool> enabled;
  std::optional<bool> focused;
  support::json::Value bounds;  // {"x", "y", "width", "height"}, or null
};

// The record's members, "facts", "name", "value", "enabled", "focused" and
// "bounds", written into an object the writer has open. A walk over many
// elements writes each record's text directly; no member tree is built.
void writeRecordMembers(const ElementDescription& description, support::json::TextWriter& writer);

// The record as an object of those members, for a caller that adds to it or
// looks into it.
support::json::Object record(const ElementDescription& description);

// One element as the agent sees it; nothing without an "AXRole" text. Texts
// are clipped to `limit` code units and any clipping sets `truncated`.
std::optional<ElementDescription> describe(const AXReader& reader, const platform::Element& element,
                                           std::string_view parentRole, std::int64_t limit, bool& truncated,
                                           const Budget& budget);

// A number as the host shows it in "value": integral numbers without a
// fraction ("1"), others in their shortest form ("0.5").
std::string numberText(const platform::CFValue& number);

}  // namespace deskpilot
