#include "deskpilot/element_description.hpp"

#include <charconv>
#include <cmath>

#include "deskpilot/clip.hpp"

namespace deskpilot {

using platform::CFValue;
using support::json::Array;
using support::json::Object;
using support::json::Value;

namespace {

enum Index { kRole, kSubrole, kTitle, kDescription, kCharacters, kEnabled, kFocused, kPosition, kSize, kSelected,
             kDisclosing };

// The record's six members and the three the walk adds.
constexpr std::size_t kRecordMembers = 9;

Value booleanOrNull(const std::optional<CFValue>& v) {
  if (v && v->isBoolean()) return v->boolean();
  return nullptr;
}

}  // namespace

std::string numberText(const CFValue& number) {
  if (number.kind() == CFValue::Kind::Integer) return std::to_string(number.integer());
  double d = number.number();
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
    return std::to_string(static_cast<long long>(d));
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  if (ec != std::errc{}) return {};
  return std::string(buffer, end);
}

std::optional<ElementDescription> describe(const AXReader& reader, const platform::Element& element,
                                           std::string_view parentRole, std::int64_t limit, bool& truncated,
                                           const Budget& budget) {
  auto read = reader.readAttributes(element, elementAttributes, budget);
  if (!read) return std::nullopt;  // no role either
  std::vector<std::optional<CFValue>>& a = *read;
  if (!a[kRole] || !a[kRole]->isString()) return std::nullopt;

  Array actions;
  auto names = reader.budgeted(element, budget, [&] { return reader.accessibility().copyActionNames(element); });
  if (names) {
    for (const auto& name : *names) {
      if (actions.size() == kMaxActions) break;
      if (name.starts_with("AX") && utf16Length(name) <= kMaxActionNameLength) actions.emplace_back(name);
    }
  }

  bool secure = a[kSubrole] && a[kSubrole]->isString() && a[kSubrole]->string() == "AXSecureTextField";
  bool countIsNumber = a[kCharacters] && a[kCharacters]->isNumber();
  std::optional<CFValue> value;
  if (!secure) {
    if (countIsNumber) {
      if (a[kCharacters]->number() <= static_cast<double>(limit)) {
        value = reader.readAttribute(element, "AXValue", budget);
      } else {
        // Long texts are not fetched whole.
        truncated = true;
        value = reader.boundedText(element, static_cast<long>(limit), budget);
      }
    } else {
      value = reader.boundedText(element, static_cast<long>(limit), budget);
      if (!value) value = reader.readAttribute(element, "AXValue", budget);
    }
  }

  Value checkValue = nullptr;
  Value valueText = nullptr;
  if (value && value->isNumber()) {
    double n = value->number();
    if (n == 0 || n == 1 || n == 2) checkValue = static_cast<int>(n);
    valueText = numberText(*value);
  } else {
    valueText = clip(value, limit, truncated);
  }

  bool titled = a[kTitle] && a[kTitle]->isString() && !a[kTitle]->string().empty();
  Value name = clip(titled ? a[kTitle] : a[kDescription], limit, truncated);

  // Objects are filled member by member, so nested ones are moved in, never
  // copied; the reads happen in the order of the keys.
  Object settable;
  settable.reserve(4);
  settable.emplace("value", reader.settable(element, "AXValue", value.has_value() || countIsNumber || secure, budget));
  settable.emplace("focused", reader.settable(element, "AXFocused", a[kFocused].has_value(), budget));
  settable.emplace("selected", reader.settable(element, "AXSelected", a[kSelected].has_value(), budget));
  settable.emplace("disclosing", reader.settable(element, "AXDisclosing", a[kDisclosing].has_value(), budget));

  Object facts;
  facts.reserve(8);
  facts.emplace("role", a[kRole]->string());
  facts.emplace("subrole", a[kSubrole] && a[kSubrole]->isString() ? Value(a[kSubrole]->string()) : Value(nullptr));
  facts.emplace("parentRole", parentRole);
  facts.emplace("actions", std::move(actions));
  facts.emplace("checkValue", std::move(checkValue));
  facts.emplace("disclosing", booleanOrNull(a[kDisclosing]));
  facts.emplace("selected", booleanOrNull(a[kSelected]));
  facts.emplace("settable", std::move(settable));

  ElementDescription d;
  d.role = a[kRole]->string();
  d.record.reserve(kRecordMembers);
  d.record.emplace("facts", std::move(facts));
  d.record.emplace("name", std::move(name));
  d.record.emplace("value", std::move(valueText));
  d.record.emplace("enabled", booleanOrNull(a[kEnabled]));
  d.record.emplace("focused", booleanOrNull(a[kFocused]));
  d.record.emplace("bounds", json(frame(a[kPosition], a[kSize])));
  return d;
}

}  // namespace deskpilot
