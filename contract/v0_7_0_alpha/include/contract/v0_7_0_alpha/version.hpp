#pragma once

#include <type_traits>

#include "support/json/enum_reader.hpp"

namespace sarn_config_contract::published::v0_7_0_alpha {

// The contract version marker of this family; it accepts one text only.
enum class Version { V0_7_0Alpha };

constexpr auto enum_table(std::type_identity<Version>) {
  return support::json::string_enum<Version>("Version", {{"0.7.0-alpha", Version::V0_7_0Alpha}});
}

}  // namespace sarn_config_contract::published::v0_7_0_alpha
