#pragma once

// The validated values of this family are those of 0.10.0-alpha; it has no
// list that must hold an element.

#include "contract/dev/primitives.hpp"

namespace sarn_config_contract::published::v0_7_0_alpha::primitives {

using dev::primitives::kEmptyStringText;
using dev::primitives::NonEmptyString;
using dev::primitives::OptionalField;

}  // namespace sarn_config_contract::published::v0_7_0_alpha::primitives
