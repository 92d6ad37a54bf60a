#pragma once

#include <vector>

#include "contract/dev/network.hpp"
#include "kost_common/wire.hpp"

// Network sections of 0.10.0-alpha in the version-neutral wire form. Address
// texts are carried, not parsed.
namespace kost_common::config_contract_adapters::dev::common {

wire::Network convert_network(sarn_config_contract::dev::network::Network network);

wire::NetworkRule convert_network_rule(sarn_config_contract::dev::network::NetworkRule rule);

}  // namespace kost_common::config_contract_adapters::dev::common

namespace kost_common::config_contract_adapters::dev {

// Same order; absent numbers and protocols stay absent.
std::vector<wire::NetworkPort> collect_wire_network_ports(
    std::vector<sarn_config_contract::dev::network::NetworkPort> ports);

}  // namespace kost_common::config_contract_adapters::dev
