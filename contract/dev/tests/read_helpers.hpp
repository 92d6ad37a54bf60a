#pragma once

// Shared helpers of the contract tests: read a text as one record and look at
// the failure's message and path.

#include <string>
#include <string_view>

#include "read_cases.hpp"

namespace contract_dev_test {

using contract_test::read_as;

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
