#pragma once

// The table-driven checks that every contract family runs on its records,
// defined once (read_cases_test.cpp) and instantiated by each family with its
// own tables: a reading failure with its message and path, a record's key
// list, array-form text and expectation text, and a string enum's values.
//
// Every text is read through a family's compiled root reader (in its src/),
// never by instantiating a record's reader here: that would compile the
// family's tree of readers again in each test file, and a test would see a
// record apart from the requests that read it.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "support/json/document.hpp"
#include "support/json/path.hpp"
#include "support/result.hpp"

namespace contract_test {

using ReadText = support::Result<void, support::json::PathError> (*)(std::string_view);

// A root reader with its record dropped, so that one table can hold the
// readers of several request types.
template <auto Root>
support::Result<void, support::json::PathError> read_with(std::string_view text) {
  auto result = support::json::read_document(text, Root);
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

// A one-shot request of `version` with its two required keys (the process
// runs "run") and `extra` members after them.
inline std::string request_of(std::string_view version, std::string_view extra = {}) {
  std::string text = R"({"version":")" + std::string(version) + R"(","process":{"commandLine":"run"})";
  if (!extra.empty()) text += "," + std::string(extra);
  return text + "}";
}

struct FailureCase {
  const char* name;
  support::Result<void, support::json::PathError> (*read)(std::string_view);
  std::string text;
  std::string message;
  std::string path;
};

inline void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReadFailure : public testing::TestWithParam<FailureCase> {};

// Where a family reads a record: a request text with one `@` in the
// record's place, and the family's reader of that request. A borrowed record
// is tried where the borrowing family reads it, so a change to it shows in
// that family's tests too.
struct Place {
  ReadText read;
  std::string text;
};

// The message of the failure of reading `record` in its place, or "" when
// the whole request reads.
inline std::string failure_at(const Place& place, std::string_view record) {
  const std::size_t at = place.text.find('@');
  if (at == std::string::npos) return "no place for the record in " + place.text;
  std::string text = place.text;
  text.replace(at, 1, record);
  auto result = place.read(text);
  return result ? std::string() : result.error().error.message;
}

struct TableCase {
  const char* record;
  Place place;
  std::string keys;
  // "invalid length {first required}, expected struct X with N elements", or
  // nothing when the record has no required key (an empty array then reads).
  std::optional<std::string> too_short;
};

inline void PrintTo(const TableCase& c, std::ostream* os) { *os << c.record; }

class RecordTable : public testing::TestWithParam<TableCase> {};

// A string enum where a family reads it: the place of one of its values and
// the expectation text listing every value, so that a value added to or taken
// from a borrowed enum shows in the borrowing family's tests too.
struct VariantCase {
  const char* name;
  Place place;
  std::string variants;
};

inline void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class VariantTable : public testing::TestWithParam<VariantCase> {};

// Test names for the instantiations: the case's own name.
inline std::string failure_name(const testing::TestParamInfo<FailureCase>& info) { return info.param.name; }
inline std::string record_name(const testing::TestParamInfo<TableCase>& info) { return info.param.record; }
inline std::string variant_name(const testing::TestParamInfo<VariantCase>& info) { return info.param.name; }

}  // namespace contract_test
