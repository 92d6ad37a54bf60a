#pragma once

// Shared helpers of the contract tests: read a text as one record and look at
// the failure's message and path.

#include <string>
#include <string_view>

#include "support/json/document.hpp"
#include "support/json/path.hpp"
#include "support/json/record_reader.hpp"

namespace contract_dev_test {

template <class T>
support::Result<T, support::json::PathError> read_as(std::string_view text) {
  return support::json::read_document(text, support::json::read_root<T>);
}

// A one-shot request with the two required keys and `extra` members after them.
inline std::string one_shot(std::string_view extra = {}) {
  std::string text = R"({"version":"0.10.0-alpha","process":{"commandLine":"run"})";
  if (!extra.empty()) {
    text += ",";
    text += extra;
  }
  return text + "}";
}

}  // namespace contract_dev_test
