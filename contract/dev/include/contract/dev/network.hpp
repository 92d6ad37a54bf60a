#pragma once

// Network policy records of the request: egress and ingress sections, rules,
// peers and ports. (`default` is a reserved word, so that key's member is
// `default_value`.)

#include <string>
#include <type_traits>
#include <vector>

#include "contract/dev/primitives.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/nonzero_u16.hpp"
#include "support/json/record_reader.hpp"

namespace sarn_config_contract::dev::network {

using primitives::NonEmptyVec;
using primitives::OptionalField;
using support::json::field;
using support::json::NonZeroU16;

enum class NetworkAction { Allow, Deny };
constexpr auto enum_table(std::type_identity<NetworkAction>) {
  return support::json::string_enum<NetworkAction>("NetworkAction",
                                                   {{"allow", NetworkAction::Allow}, {"deny", NetworkAction::Deny}});
}

enum class NetworkProtocol { Tcp, Udp, Icmp, Any };
constexpr auto enum_table(std::type_identity<NetworkProtocol>) {
  return support::json::string_enum<NetworkProtocol>("NetworkProtocol", {{"tcp", NetworkProtocol::Tcp},
                                                                         {"udp", NetworkProtocol::Udp},
                                                                         {"icmp", NetworkProtocol::Icmp},
                                                                         {"any", NetworkProtocol::Any}});
}

struct NetworkPeer {
  std::string cidr;  // parsed later by the network policy
  OptionalField<std::vector<std::string>> except;
};
constexpr auto record_table(std::type_identity<NetworkPeer>) {
  return support::json::record<NetworkPeer>("NetworkPeer", field<&NetworkPeer::cidr>("cidr").required(),
                                            field<&NetworkPeer::except>("except"));
}

struct NetworkPort {
  OptionalField<NonZeroU16> port;
  OptionalField<NonZeroU16> end_port;
  OptionalField<NetworkProtocol> protocol;
};
constexpr auto record_table(std::type_identity<NetworkPort>) {
  return support::json::record<NetworkPort>("NetworkPort", field<&NetworkPort::port>("port"),
                                            field<&NetworkPort::end_port>("endPort"),
                                            field<&NetworkPort::protocol>("protocol"));
}

struct NetworkRule {
  OptionalField<NonEmptyVec<NetworkPeer>> to;
  OptionalField<NonEmptyVec<NetworkPort>> ports;
};
constexpr auto record_table(std::type_identity<NetworkRule>) {
  return support::json::record<NetworkRule>("NetworkRule", field<&NetworkRule::to>("to"),
                                            field<&NetworkRule::ports>("ports"));
}

struct NetworkEgress {
  OptionalField<NetworkAction> default_value;
  OptionalField<std::vector<NetworkRule>> allow;
  OptionalField<std::vector<NetworkRule>> deny;
};
constexpr auto record_table(std::type_identity<NetworkEgress>) {
  return support::json::record<NetworkEgress>("NetworkEgress", field<&NetworkEgress::default_value>("default"),
                                              field<&NetworkEgress::allow>("allow"),
                                              field<&NetworkEgress::deny>("deny"));
}

struct NetworkIngress {
  OptionalField<NetworkAction> default_value;
  OptionalField<NetworkAction> host_loopback;
};
constexpr auto record_table(std::type_identity<NetworkIngress>) {
  return support::json::record<NetworkIngress>("NetworkIngress", field<&NetworkIngress::default_value>("default"),
                                               field<&NetworkIngress::host_loopback>("hostLoopback"));
}

struct Network {
  OptionalField<NetworkEgress> egress;
  OptionalField<NetworkIngress> ingress;
};
constexpr auto record_table(std::type_identity<Network>) {
  return support::json::record<Network>("Network", field<&Network::egress>("egress"),
                                        field<&Network::ingress>("ingress"));
}

}  // namespace sarn_config_contract::dev::network
