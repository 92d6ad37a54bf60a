#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json/value.hpp"

namespace deskpilot {

namespace decoding {

using support::json::Value;

// Reading one JSON value into a field type. Each gives false when the value
// has another JSON type; a record type provides `static std::optional<T>
// fromJson(const Value&)`.
bool readValue(const Value& value, std::string& out);
bool readValue(const Value& value, double& out);
bool readValue(const Value& value, bool& out);
// Integers: a whole number within signed 64 bits (3.0 counts, 3.5 does not).
bool readValue(const Value& value, std::int64_t& out);

// Narrower integers: a whole number within the type's range.
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, std::int64_t> && sizeof(T) < sizeof(std::int64_t))
bool readValue(const Value& value, T& out) {
  std::int64_t wide = 0;
  if (!readValue(value, wide) || !std::in_range<T>(wide)) return false;
  out = static_cast<T>(wide);
  return true;
}

template <class T>
concept Record = requires(const Value& v) {
  { T::fromJson(v) } -> std::same_as<std::optional<T>>;
};

template <Record T>
bool readValue(const Value& value, T& out) {
  auto r = T::fromJson(value);
  if (!r) return false;
  out = std::move(*r);
  return true;
}

template <class T>
bool readValue(const Value& value, std::vector<T>& out) {
  if (!value.is_array()) return false;
  std::vector<T> items;
  items.reserve(value.as_array().size());
  for (const Value& item : value.as_array()) {
    T element{};
    if (!readValue(item, element)) return false;
    items.push_back(std::move(element));
  }
  out = std::move(items);
  return true;
}

// The members of one request record, read by key. Undeclared keys are never
// looked at; the first failure sticks.
class Fields {
 public:
  explicit Fields(const Value& value) : object_(value.is_object() ? &value.as_object() : nullptr) {}

  bool ok() const { return object_ != nullptr && ok_; }

  // Missing or null fails the record.
  template <class T>
  void required(std::string_view key, T& out) {
    if (!ok()) return;
    const Value* v = object_->find(key);
    if (!v || v->is_null() || !readValue(*v, out)) ok_ = false;
  }

  // Missing or null leaves the field empty; any other value must read.
  template <class T>
  void optional(std::string_view key, std::optional<T>& out) {
    if (!ok()) return;
    const Value* v = object_->find(key);
    if (!v || v->is_null()) {
      out.reset();
      return;
    }
    T value{};
    if (!readValue(*v, value)) {
      ok_ = false;
      return;
    }
    out = std::move(value);
  }

 private:
  const support::json::Object* object_;
  bool ok_ = true;
};

// The JSON value of a request text, after invalid UTF-8 was replaced; nothing
// when the text is not one JSON value.
std::optional<Value> parse(std::string_view text);

}  // namespace decoding

// Reads a request record (or a bare list) from a request text. Any failure
// gives nothing; the entry point answers with its own failure text.
template <class T>
std::optional<T> decode(std::string_view text) {
  auto value = decoding::parse(text);
  if (!value) return std::nullopt;
  T out{};
  if (!decoding::readValue(*value, out)) return std::nullopt;
  return out;
}

// A NUL-terminated request text (null reads as no text at all).
template <class T>
std::optional<T> decode(const char* text) {
  if (!text) return std::nullopt;
  return decode<T>(std::string_view(text));
}

}  // namespace deskpilot
