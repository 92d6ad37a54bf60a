#pragma once

#include <type_traits>

#include "support/json/enum_reader.hpp"

namespace sarn_config_contract::published::v0_6_0_alpha {

// The contract version marker of this family; it accepts one text only.
enum class Version { V0_6_0Alpha };

constexpr auto enum_table(std::type_identity<Version>) {
  return support::json::string_enum<Version>("Version", {{"0.6.0-alpha", Version::V0_6_0Alpha}});
}

}  // namespace sarn_config_contract::published::v0_6_0_alpha
