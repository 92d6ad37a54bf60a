#pragma once

// Shared helpers of the contract tests: the smallest one-shot request of
// this family, with members added after its two required ones.

#include <string>
#include <string_view>

#include "read_cases.hpp"

namespace contract_dev_test {

inline std::string one_shot(std::string_view extra = {}) { return contract_test::request_of("0.10.0-alpha", extra); }

}  // namespace contract_dev_test
