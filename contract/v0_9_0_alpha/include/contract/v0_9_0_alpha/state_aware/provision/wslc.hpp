#pragma once

// The provision request of a WSL container: that of 0.10.0-alpha, with its
// sections, under this family's version.

#include "contract/dev/state_aware/provision/wslc.hpp"
#include "contract/v0_9_0_alpha/version.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::wslc {

using dev::state_aware::provision::wslc::StateAwareWslc;
using dev::state_aware::provision::wslc::WslcContainment;
using dev::state_aware::provision::wslc::WslcProvision;

using WslcProvisionRequest = dev::state_aware::provision::wslc::BasicWslcProvisionRequest<Version>;

support::Result<WslcProvisionRequest, support::json::PathError> read_v0_9_wslc_provision_request(
    support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::wslc
