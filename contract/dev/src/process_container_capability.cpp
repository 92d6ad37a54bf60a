#include <algorithm>

#include "contract/dev/stable.hpp"

namespace sarn_config_contract::dev::stable {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

bool is_reserved_capability(std::string_view name) {
  return equals_ignoring_ascii_case(name, "learningModeLogging") ||
         equals_ignoring_ascii_case(name, "permissiveLearningMode");
}

}  // namespace sarn_config_contract::dev::stable
