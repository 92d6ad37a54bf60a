#pragma once

#include "contract/v0_7_0_alpha/network.hpp"
#include "contract/v0_7_0_alpha/request.hpp"
#include "kost_common/wire.hpp"

// The sections of 0.7.0-alpha that 0.8.0-alpha changed, in the
// version-neutral wire form; 0.6.0-alpha holds the same. Values move as
// read; nothing is checked.
namespace kost_common::config_contract_adapters::v0_7::sections {

namespace contract = sarn_config_contract::published::v0_7_0_alpha;

// Capabilities as plain texts, unchecked; no learning mode, capture of
// denials, network or filesystem part.
wire::ProcessContainer convert_process_container(contract::request::ProcessContainer in);
// The host-list members only.
wire::Network convert_network(contract::network::Network in);

}  // namespace kost_common::config_contract_adapters::v0_7::sections
