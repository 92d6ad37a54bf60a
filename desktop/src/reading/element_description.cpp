#include "reading/element_description.hpp"

#include <charconv>
#include <cmath>

#include "reading/clip.hpp"
#include "support/json/value_builder.hpp"

namespace deskpilot {

using platform::CFValue;
using support::json::Object;
using support::json::TextWriter;
using support::json::Value;

namespace {

enum Index {
  kRole,
  kSubrole,
  kTitle,
  kDescription,
  kCharacters,
  kEnabled,
  kFocused,
  kPosition,
  kSize,
  kSelected,
  kDisclosing
};

std::optional<bool> boolean(const std::optional<CFValue>& v) {
  if (v && v->isBoolean()) return v->boolean();
  return std::nullopt;
}

// One member of a record; a value that is missing is written as null. The
// writer is a TextWriter or a ValueBuilder.
template <class Writer>
void member(Writer& w, std::string_view key, bool b) {
  w.key(key);
  w.boolean(b);
}

template <class Writer>
void member(Writer& w, std::string_view key, int n) {
  w.key(key);
  w.integer(n);
}

template <class Writer>
void member(Writer& w, std::string_view key, const std::string& text) {
  w.key(key);
  w.string(text);
}

// Name, value and bounds: a text, null, or an object of finite numbers,
// none of which can fail to be written.
template <class Writer>
void member(Writer& w, std::string_view key, const Value& value) {
  w.key(key);
  (void)w.value(value);
}

template <class Writer, class T>
void member(Writer& w, std::string_view key, const std::optional<T>& value) {
  if (value) {
    member(w, key, *value);
  } else {
    w.key(key);
    w.null();
  }
}

// The record's members, as text or as a Value: they are listed once.
template <class Writer>
void putRecordMembers(const ElementDescription& d, Writer& w) {
  w.key("facts");
  w.begin_object();
  member(w, "role", d.role);
  member(w, "subrole", d.subrole);
  member(w, "parentRole", d.parentRole);
  w.key("actions");
  w.begin_array();
  for (const auto& action : d.actions) w.string(action);
  w.end_array();
  member(w, "checkValue", d.checkValue);
  member(w, "disclosing", d.disclosing);
  member(w, "selected", d.selected);
  w.key("settable");
  w.begin_object();
  member(w, "value", d.settable.value);
  member(w, "focused", d.settable.focused);
  member(w, "selected", d.settable.selected);
  member(w, "disclosing", d.settable.disclosing);
  w.end_object();
  w.end_object();
  member(w, "name", d.name);
  member(w, "value", d.value);
  member(w, "enabled", d.enabled);
  member(w, "focused", d.focused);
  member(w, "bounds", d.bounds);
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

  ElementDescription d;
  auto names = reader.budgeted(element, budget, [&] { return reader.accessibility().copyActionNames(element); });
  if (names) {
    for (const auto& name : *names) {
      if (d.actions.size() == kMaxActions) break;
      if (name.starts_with("AX") && utf16Length(name) <= kMaxActionNameLength) d.actions.push_back(name);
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

  if (value && value->isNumber()) {
    double n = value->number();
    if (n == 0 || n == 1 || n == 2) d.checkValue = static_cast<int>(n);
    d.value = numberText(*value);
  } else {
    d.value = clip(value, limit, truncated);
  }

  bool titled = a[kTitle] && a[kTitle]->isString() && !a[kTitle]->string().empty();
  d.name = clip(titled ? a[kTitle] : a[kDescription], limit, truncated);

  // The settable reads happen in the order of the record's keys.
  d.settable.value = reader.settable(element, "AXValue", value.has_value() || countIsNumber || secure, budget);
  d.settable.focused = reader.settable(element, "AXFocused", a[kFocused].has_value(), budget);
  d.settable.selected = reader.settable(element, "AXSelected", a[kSelected].has_value(), budget);
  d.settable.disclosing = reader.settable(element, "AXDisclosing", a[kDisclosing].has_value(), budget);

  d.role = a[kRole]->string();
  if (a[kSubrole] && a[kSubrole]->isString()) d.subrole = a[kSubrole]->string();
  d.parentRole = parentRole;
  d.disclosing = boolean(a[kDisclosing]);
  d.selected = boolean(a[kSelected]);
  d.enabled = boolean(a[kEnabled]);
  d.focused = boolean(a[kFocused]);
  d.bounds = json(frame(a[kPosition], a[kSize]));
  return d;
}

void writeRecordMembers(const ElementDescription& d, TextWriter& w) { putRecordMembers(d, w); }

Object record(const ElementDescription& d) {
  support::json::ValueBuilder b;
  b.begin_object();
  putRecordMembers(d, b);
  b.end_object();
  return std::move(b.take().as_object());
}

}  // namespace deskpilot
