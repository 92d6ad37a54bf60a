#pragma once

// Shared helpers of the contract tests: read a text as one record and look at
// the failure's message and path.

#include <string>
#include <string_view>

#include "read_cases.hpp"

namespace contract_dev_test {

using contract_test::read_as;

inline std::string one_shot(std::string_view extra = {}) { return contract_test::request_of("0.10.0-alpha", extra); }

}  // namespace contract_dev_test
