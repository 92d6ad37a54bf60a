#pragma once

// The validated value of this family is that of 0.10.0-alpha.

#include "contract/dev/primitives.hpp"

namespace sarn_config_contract::published::v0_6_0_alpha::primitives {

using dev::primitives::kEmptyStringText;
using dev::primitives::NonEmptyString;
using dev::primitives::OptionalField;

}  // namespace sarn_config_contract::published::v0_6_0_alpha::primitives
