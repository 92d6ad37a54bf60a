#pragma once

// The provision request of an isolation session: that of 0.10.0-alpha, with
// its sections, under this family's version.

#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/v0_9_0_alpha/version.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::isolation_session {

using dev::state_aware::provision::isolation_session::IsolationSessionContainment;
using dev::state_aware::provision::isolation_session::IsolationSessionNetwork;
using dev::state_aware::provision::isolation_session::IsolationSessionNetworkAllow;
using dev::state_aware::provision::isolation_session::IsolationSessionNetworkEgress;
using dev::state_aware::provision::isolation_session::IsolationSessionNetworkIngress;
using dev::state_aware::provision::isolation_session::IsolationSessionProvision;
using dev::state_aware::provision::isolation_session::StateAwareIsolationSession;

using IsolationSessionProvisionRequest =
    dev::state_aware::provision::isolation_session::BasicIsolationSessionProvisionRequest<Version>;

support::Result<IsolationSessionProvisionRequest, support::json::PathError>
read_v0_9_isolation_session_provision_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision::isolation_session
