#pragma once

// The network section of this family: the host-list policy with its one-key
// proxy choice, beside the directional records of 0.10.0-alpha.

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "contract/dev/network.hpp"
#include "contract/v0_8_0_alpha/primitives.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/nonzero_u16.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value_reader.hpp"

namespace sarn_config_contract::published::v0_8_0_alpha::network {

using dev::network::NetworkAction;
using dev::network::NetworkEgress;
using dev::network::NetworkIngress;
using dev::network::NetworkPeer;
using dev::network::NetworkPort;
using dev::network::NetworkProtocol;
using dev::network::NetworkRule;
using primitives::OptionalField;
using support::json::field;

enum class DefaultNetworkPolicy { Allow, Block };
constexpr auto enum_table(std::type_identity<DefaultNetworkPolicy>) {
  return support::json::string_enum<DefaultNetworkPolicy>(
      "DefaultNetworkPolicy", {{"allow", DefaultNetworkPolicy::Allow}, {"block", DefaultNetworkPolicy::Block}});
}

enum class NetworkEnforcementMode { Capabilities, Firewall, Both };
constexpr auto enum_table(std::type_identity<NetworkEnforcementMode>) {
  using M = NetworkEnforcementMode;
  return support::json::string_enum<M>(
      "NetworkEnforcementMode", {{"capabilities", M::Capabilities}, {"firewall", M::Firewall}, {"both", M::Both}});
}

// The proxy of a run, one of three: a proxy on this machine at a port, the
// test proxy that the runner starts for the run, or a proxy given by its URL
// (checked later, by the runner). Written as an object with exactly one key:
// {"localhost": 8080}, {"builtinTestServer": true} or {"url": "..."}.
struct NetworkProxy {
  struct Localhost {
    support::json::NonZeroU16 port;
  };
  struct BuiltinTestServer {};
  struct Url {
    std::string url;
  };
  std::variant<Localhost, BuiltinTestServer, Url> choice;
};

// The test-server alternative holds a flag that must be true.
inline constexpr std::string_view kExpectedTrueText = "expected true";

}  // namespace sarn_config_contract::published::v0_8_0_alpha::network

template <>
struct support::json::ValueReader<sarn_config_contract::published::v0_8_0_alpha::network::NetworkProxy> {
  static ReadResult<sarn_config_contract::published::v0_8_0_alpha::network::NetworkProxy> read(TrackedReader& tr);
};

namespace sarn_config_contract::published::v0_8_0_alpha::network {

// Host lists and the proxy beside egress and ingress; whether the two forms
// may be mixed is the runner's question, not the reader's.
struct Network {
  OptionalField<DefaultNetworkPolicy> default_policy;
  OptionalField<NetworkEnforcementMode> enforcement_mode;
  OptionalField<std::vector<std::string>> allowed_hosts;
  OptionalField<std::vector<std::string>> blocked_hosts;
  OptionalField<bool> allow_local_network;
  OptionalField<NetworkProxy> proxy;
  OptionalField<NetworkEgress> egress;
  OptionalField<NetworkIngress> ingress;
};
constexpr auto record_table(std::type_identity<Network>) {
  return support::json::record<Network>(
      "Network", field<&Network::default_policy>("defaultPolicy"), field<&Network::enforcement_mode>("enforcementMode"),
      field<&Network::allowed_hosts>("allowedHosts"), field<&Network::blocked_hosts>("blockedHosts"),
      field<&Network::allow_local_network>("allowLocalNetwork"), field<&Network::proxy>("proxy"),
      field<&Network::egress>("egress"), field<&Network::ingress>("ingress"));
}

}  // namespace sarn_config_contract::published::v0_8_0_alpha::network
