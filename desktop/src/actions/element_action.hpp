#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/reserved_chord.hpp"
#include "core/desk.hpp"
#include "platform/accessibility.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// Texts of element actions.
inline constexpr std::string_view kMalformedElementAction = "Malformed element action";
inline constexpr std::string_view kObservationReleased = "The element's observation was released";
inline constexpr std::string_view kUnknownElementRoute = "Unknown element route";
inline constexpr std::string_view kAttributeNeedsValue = "An attribute route needs a value";
inline constexpr std::string_view kNotANumber = "The attribute holds a number and the value is not one";
inline constexpr std::string_view kValueNotVerified =
    "The accessibility value could not be committed and verified after setting it";

// One action on an element of a stored observation: an accessibility action
// ("ax_action") or an attribute write ("ax_attribute"). The route is not
// checked here.
struct ElementActionRequest {
  std::optional<std::vector<ReservedChord>> reservedChords;  // absent and empty differ
  std::string observationId;
  std::int64_t index = 0;
  std::string kind;
  std::string name;  // the action or attribute name, passed on unchanged
  // "bool" in the request; renamed because bool is a keyword.
  std::optional<bool> boolValue;
  std::optional<std::string> string;  // wins over "bool" when present

  static std::optional<ElementActionRequest> fromJson(const support::json::Value& value);
};

// Performs the action or writes the attribute after every check, in this
// order: trust, cancellation, the observation, the off-Space Safari focus
// rule, the menu policy for the press-like actions, cancellation again.
// An "AXValue" text write is verified by reading it back.
support::json::Value elementAction(const Desk& desk, const ElementActionRequest& request, std::uint64_t requestId);

// The value to write for a text: the text itself, except for an element
// that does not hold editable text and whose attribute holds a number; then
// the text read as a number in the C locale (spaces and tabs around it
// allowed), or nothing when it is not a finite number.
std::optional<platform::CFValue> settableValue(platform::Accessibility& ax, const platform::Element& element,
                                               std::string_view attribute, const std::string& text);

// Writes the value, commits it (blurring a focused text element, or keeping
// the focus on an address field that must keep it) and reads it back; only
// a read-back equal to the value answers {"outcome": "ok",
// "valueVerified": true}.
support::json::Value writeValue(const Desk& desk, const platform::Element& element, std::string_view attribute,
                                const platform::CFValue& value, std::uint64_t requestId, bool keepAddressFocus);

}  // namespace deskpilot
