#pragma once

// The network section of this family is that of 0.7.0-alpha: the host-list
// policy and its one-key proxy choice.

#include "contract/v0_7_0_alpha/network.hpp"

namespace sarn_config_contract::published::v0_6_0_alpha::network {

using published::v0_7_0_alpha::network::DefaultNetworkPolicy;
using published::v0_7_0_alpha::network::kExpectedTrueText;
using published::v0_7_0_alpha::network::Network;
using published::v0_7_0_alpha::network::NetworkEnforcementMode;
using published::v0_7_0_alpha::network::NetworkProxy;

}  // namespace sarn_config_contract::published::v0_6_0_alpha::network
