#pragma once

// The directional network records of this family: those of 0.10.0-alpha.

#include "contract/dev/network.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::network {

using dev::network::Network;
using dev::network::NetworkAction;
using dev::network::NetworkEgress;
using dev::network::NetworkIngress;
using dev::network::NetworkPeer;
using dev::network::NetworkPort;
using dev::network::NetworkProtocol;
using dev::network::NetworkRule;

}  // namespace sarn_config_contract::published::v0_9_0_alpha::network
