#pragma once

// The network section of this family: the host-list policy alone, with the
// proxy choice of 0.8.0-alpha.

#include <string>
#include <type_traits>
#include <vector>

#include "contract/v0_7_0_alpha/primitives.hpp"
#include "contract/v0_8_0_alpha/network.hpp"
#include "support/json/record_reader.hpp"

namespace sarn_config_contract::published::v0_7_0_alpha::network {

using primitives::OptionalField;
using published::v0_8_0_alpha::network::DefaultNetworkPolicy;
using published::v0_8_0_alpha::network::kExpectedTrueText;
using published::v0_8_0_alpha::network::NetworkEnforcementMode;
using published::v0_8_0_alpha::network::NetworkProxy;
using support::json::field;

struct Network {
  OptionalField<DefaultNetworkPolicy> default_policy;
  OptionalField<NetworkEnforcementMode> enforcement_mode;
  OptionalField<std::vector<std::string>> allowed_hosts;
  OptionalField<std::vector<std::string>> blocked_hosts;
  OptionalField<bool> allow_local_network;
  OptionalField<NetworkProxy> proxy;
};
constexpr auto record_table(std::type_identity<Network>) {
  return support::json::record<Network>(
      "Network", field<&Network::default_policy>("defaultPolicy"), field<&Network::enforcement_mode>("enforcementMode"),
      field<&Network::allowed_hosts>("allowedHosts"), field<&Network::blocked_hosts>("blockedHosts"),
      field<&Network::allow_local_network>("allowLocalNetwork"), field<&Network::proxy>("proxy"));
}

}  // namespace sarn_config_contract::published::v0_7_0_alpha::network
