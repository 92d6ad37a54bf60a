#pragma once

// The validated values of this family are those of 0.10.0-alpha.

#include "contract/dev/primitives.hpp"

namespace sarn_config_contract::published::v0_8_0_alpha::primitives {

using dev::primitives::kEmptyArrayText;
using dev::primitives::kEmptyStringText;
using dev::primitives::NonEmptyString;
using dev::primitives::NonEmptyVec;
using dev::primitives::OptionalField;

}  // namespace sarn_config_contract::published::v0_8_0_alpha::primitives
