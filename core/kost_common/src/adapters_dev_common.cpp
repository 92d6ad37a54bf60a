#include <utility>

#include "kost_common/config_contract_adapters/dev/common.hpp"

namespace kost_common::config_contract_adapters::dev {
namespace {

namespace contract = sarn_config_contract::dev::network;

models::NetworkAction action(contract::NetworkAction value) {
  return value == contract::NetworkAction::Allow ? models::NetworkAction::allow : models::NetworkAction::deny;
}

std::optional<models::NetworkAction> action(const std::optional<contract::NetworkAction>& value) {
  if (!value) return std::nullopt;
  return action(*value);
}

models::NetworkProtocol protocol(contract::NetworkProtocol value) {
  switch (value) {
    case contract::NetworkProtocol::Tcp:
      return models::NetworkProtocol::tcp;
    case contract::NetworkProtocol::Udp:
      return models::NetworkProtocol::udp;
    case contract::NetworkProtocol::Icmp:
      return models::NetworkProtocol::icmp;
    case contract::NetworkProtocol::Any:
      break;
  }
  return models::NetworkProtocol::any;
}

std::optional<std::vector<wire::NetworkRule>> convert_rules(std::optional<std::vector<contract::NetworkRule>> rules) {
  if (!rules) return std::nullopt;
  std::vector<wire::NetworkRule> converted;
  converted.reserve(rules->size());
  for (contract::NetworkRule& rule : *rules) converted.push_back(common::convert_network_rule(std::move(rule)));
  return converted;
}

}  // namespace

std::vector<wire::NetworkPort> collect_wire_network_ports(std::vector<contract::NetworkPort> ports) {
  std::vector<wire::NetworkPort> converted;
  converted.reserve(ports.size());
  for (const contract::NetworkPort& port : ports) {
    wire::NetworkPort out;
    if (port.port) out.port = port.port->get();
    if (port.end_port) out.endPort = port.end_port->get();
    if (port.protocol) out.protocol = protocol(*port.protocol);
    converted.push_back(out);
  }
  return converted;
}

namespace common {

wire::NetworkRule convert_network_rule(contract::NetworkRule rule) {
  wire::NetworkRule out;
  if (rule.to) {
    std::vector<contract::NetworkPeer> peers = std::move(*rule.to).into_vec();
    std::vector<wire::NetworkPeer> to;
    to.reserve(peers.size());
    for (contract::NetworkPeer& peer : peers)
      to.push_back(wire::NetworkPeer{std::move(peer.cidr), std::move(peer.except)});
    out.to = std::move(to);
  }
  if (rule.ports) out.ports = collect_wire_network_ports(std::move(*rule.ports).into_vec());
  return out;
}

wire::Network convert_network(contract::Network network) {
  // The legacy members (host lists, default policy, enforcement mode, local
  // network, proxy) do not exist in this family and stay absent.
  wire::Network out;
  if (network.egress) {
    wire::NetworkEgress egress;
    egress.default_value = action(network.egress->default_value);
    egress.allow = convert_rules(std::move(network.egress->allow));
    egress.deny = convert_rules(std::move(network.egress->deny));
    out.egress = std::move(egress);
  }
  if (network.ingress) {
    out.ingress = wire::NetworkIngress{action(network.ingress->default_value), action(network.ingress->host_loopback)};
  }
  return out;
}

}  // namespace common
}  // namespace kost_common::config_contract_adapters::dev
