#pragma once

// The table-driven checks that every contract family runs on its records,
// defined once (read_cases_test.cpp) and instantiated by each family with its
// own tables: a reading failure with its message and path, and a record's key
// list, array-form text and expectation text.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "support/json/document.hpp"
#include "support/json/path.hpp"
#include "support/json/record_reader.hpp"
#include "support/result.hpp"

namespace contract_test {

template <class T>
support::Result<T, support::json::PathError> read_as(std::string_view text) {
  return support::json::read_document(text, support::json::read_root<T>);
}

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

struct TableCase {
  const char* record;
  // Reads a text as the record and gives the failure's message ("" on success).
  std::string (*failure)(std::string_view text);
  std::string keys;
  // "invalid length {first required}, expected struct X with N elements", or
  // nothing when the record has no required key (an empty array then reads).
  std::optional<std::string> too_short;
};

inline void PrintTo(const TableCase& c, std::ostream* os) { *os << c.record; }

template <class T>
std::string failure_of(std::string_view text) {
  auto result = read_as<T>(text);
  return result ? std::string() : result.error().error.message;
}

class RecordTable : public testing::TestWithParam<TableCase> {};

// Test names for the instantiations: the case's own name.
inline std::string failure_name(const testing::TestParamInfo<FailureCase>& info) { return info.param.name; }
inline std::string record_name(const testing::TestParamInfo<TableCase>& info) { return info.param.record; }

}  // namespace contract_test
