#pragma once

// The request of the deprovision phase: that of 0.10.0-alpha with this family's
// version.

#include "contract/dev/state_aware/deprovision.hpp"
#include "contract/v0_9_0_alpha/version.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::deprovision {

using DeprovisionRequest = dev::state_aware::deprovision::BasicDeprovisionRequest<Version>;

support::Result<DeprovisionRequest, support::json::PathError> read_v0_9_deprovision_request(
    support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::deprovision
