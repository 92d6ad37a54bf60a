#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/json/compound_walk.hpp"
#include "support/json/nonzero_u16.hpp"
#include "support/json/tracked_reader.hpp"
#include "support/json/value.hpp"

namespace support::json {

// How a value of type T is read from the next JSON value: a static
// `ReadResult<T> read(TrackedReader&)`. The kinds that every record table uses
// are given here; records (record_reader.hpp), string enums (enum_reader.hpp)
// and checked values (checked_reader.hpp) add theirs, and a type with its own
// rules may specialise this template.
template <class T>
struct ValueReader;

// The readers of the plain kinds, each with the expected text its messages use.
ReadResult<std::string> read_string_value(TrackedReader& tr);      // "a string"
ReadResult<bool> read_bool_value(TrackedReader& tr);               // "a boolean"
ReadResult<std::uint32_t> read_u32_value(TrackedReader& tr);       // "u32"
ReadResult<std::uint64_t> read_u64_value(TrackedReader& tr);       // "u64"
ReadResult<NonZeroU16> read_nonzero_u16_value(TrackedReader& tr);  // "a nonzero u16"
// Any JSON value, null included; failures inside it carry their own paths.
ReadResult<Value> read_any_value(TrackedReader& tr);

template <>
struct ValueReader<std::string> {
  static ReadResult<std::string> read(TrackedReader& tr) { return read_string_value(tr); }
};
template <>
struct ValueReader<bool> {
  static ReadResult<bool> read(TrackedReader& tr) { return read_bool_value(tr); }
};
template <>
struct ValueReader<std::uint32_t> {
  static ReadResult<std::uint32_t> read(TrackedReader& tr) { return read_u32_value(tr); }
};
template <>
struct ValueReader<std::uint64_t> {
  static ReadResult<std::uint64_t> read(TrackedReader& tr) { return read_u64_value(tr); }
};
template <>
struct ValueReader<NonZeroU16> {
  static ReadResult<NonZeroU16> read(TrackedReader& tr) { return read_nonzero_u16_value(tr); }
};
template <>
struct ValueReader<Value> {
  static ReadResult<Value> read(TrackedReader& tr) { return read_any_value(tr); }
};

// An optional field that is present holds its value; null is no value of T, so
// it fails like any other wrong type. Absence is the record reader's business.
template <class T>
struct ValueReader<std::optional<T>> {
  static ReadResult<std::optional<T>> read(TrackedReader& tr) {
    auto value = ValueReader<T>::read(tr);
    if (!value) return std::unexpected(std::move(value.error()));
    return std::optional<T>(std::move(*value));
  }
};

// Whether T's reader reads a single token and never touches the path: a list
// of such values need not push each position, only name it on a failure.
template <class T>
inline constexpr bool kReadsOneToken = false;
template <>
inline constexpr bool kReadsOneToken<std::string> = true;

// The list of a sequence, each element read one position further in.
template <class T>
struct ValueReader<std::vector<T>> {
  static constexpr std::size_t kFirstCapacity = 8;
  static ReadResult<std::vector<T>> read(TrackedReader& tr) {
    std::vector<T> items;
    items.reserve(kFirstCapacity);  // lists are seldom a single item
    constexpr auto kPath = kReadsOneToken<T> ? ElementPath::NamedOnFailure : ElementPath::Pushed;
    auto walked = for_each_element<kPath>(tr, {.expected = "a sequence"}, [&](std::size_t) -> ReadResult<void> {
      auto item = ValueReader<T>::read(tr);
      if (!item) return std::unexpected(std::move(item.error()));
      items.push_back(std::move(*item));
      return {};
    });
    if (!walked) return std::unexpected(std::move(walked.error()));
    return items;
  }
};

}  // namespace support::json
