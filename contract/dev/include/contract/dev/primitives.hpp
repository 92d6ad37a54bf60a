#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json/checked_reader.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::primitives {

// An optional section or list: absent when its key was left out, else the
// value that was read. There is no third state; null is no value.
template <class T>
using OptionalField = std::optional<T>;

inline constexpr std::string_view kEmptyStringText = "string must not be empty";
inline constexpr std::string_view kEmptyArrayText = "array must not be empty";

// A string of at least one byte. (`create` stands for the constructor
// function `new`, a reserved word here.) A default-made value is empty and
// only stands in until a reader fills the record that holds it.
class NonEmptyString {
 public:
  NonEmptyString() = default;

  static support::Result<NonEmptyString, std::string_view> create(std::string text);

  const std::string& str() const { return text_; }
  std::string into_string() && { return std::move(text_); }

  friend bool operator==(const NonEmptyString&, const NonEmptyString&) = default;

 private:
  explicit NonEmptyString(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// A list holding at least one element; the elements are read (and checked)
// before the list is.
template <class T>
class NonEmptyVec {
 public:
  static support::Result<NonEmptyVec, std::string_view> create(std::vector<T> items) {
    if (items.empty()) return std::unexpected(kEmptyArrayText);
    return NonEmptyVec(std::move(items));
  }

  const std::vector<T>& items() const { return items_; }
  std::vector<T> into_vec() && { return std::move(items_); }

 private:
  explicit NonEmptyVec(std::vector<T> items) : items_(std::move(items)) {}
  std::vector<T> items_;
};

}  // namespace sarn_config_contract::dev::primitives

template <>
struct support::json::ValueReader<sarn_config_contract::dev::primitives::NonEmptyString>
    : support::json::CheckedReader<sarn_config_contract::dev::primitives::NonEmptyString, std::string> {};

template <class T>
struct support::json::ValueReader<sarn_config_contract::dev::primitives::NonEmptyVec<T>>
    : support::json::CheckedReader<sarn_config_contract::dev::primitives::NonEmptyVec<T>, std::vector<T>> {};
