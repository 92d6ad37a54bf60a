#include "kost_common/network_parser.hpp"

#include <algorithm>
#include <utility>

#include "kost_common/proxy_env.hpp"
#include "support/net/cidr.hpp"
#include "support/net/ip.hpp"
#include "support/text/escape.hpp"
#include "support/text/white_space.hpp"
#include "support/url/url.hpp"

namespace kost_common::network_parser {

namespace {

using models::ContainmentBackend;
using models::NetworkAction;

constexpr std::string_view kMixedForms =
    "network configuration cannot mix defaultPolicy, enforcementMode, allowLocalNetwork, allowedHosts, "
    "blockedHosts, or proxy with egress, ingress, runtimeConfig, or processContainer.network";
constexpr std::string_view kDirectionalNeedsSchema =
    "network.egress, network.ingress, runtimeConfig, and processContainer.network require schema version 0.8 or "
    "later";
constexpr std::string_view kRuntimeProxyNotLoopback =
    "runtimeConfig.networkProxy must use localhost, 127.0.0.1, or [::1]";
constexpr std::string_view kProxyNeedsEgress = "runtimeConfig.networkProxy requires an egress policy";
constexpr std::string_view kProxyNeedsDenyEgress =
    "runtimeConfig.networkProxy requires network.egress.default='deny' with no direct allow or deny rules";
constexpr std::string_view kReservedPeer =
    "processContainer.network.allowedProxyPeer must not use the reserved 'SARN-Loopback' identity";
constexpr std::string_view kPeerNeedsProxy =
    "processContainer.network.allowedProxyPeer requires runtimeConfig.networkProxy";
constexpr std::string_view kProxyNeedsIngress =
    "ProcessContainer runtimeConfig.networkProxy requires an ingress policy";
constexpr std::string_view kProxyNeedsIngressAllow =
    "ProcessContainer runtimeConfig.networkProxy requires network.ingress.default='allow'";
constexpr std::string_view kScopedProxyNeedsLoopbackDeny =
    "an identity-scoped ProcessContainer proxy requires network.ingress.hostLoopback='deny'";
constexpr std::string_view kUnscopedProxyNeedsLoopbackAllow =
    "a ProcessContainer proxy without allowedProxyPeer requires network.ingress.hostLoopback='allow'";

// The identity the process container keeps for its own loopback proxy.
constexpr std::string_view kReservedPeerIdentity = "SARN-Loopback";

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (const auto piece : pieces) out += piece;
  return out;
}

KostError config_error(std::string_view message) { return KostError::config_parse(std::string(message)); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<support::net::IpAddress> parse_host_address(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return support::net::parse_ip(host);
}

support::Result<models::NetworkCidr, std::string> parse_network_cidr(std::string_view text, std::string_view path) {
  auto parsed = support::net::parse_cidr(text);
  // The parser's message quotes the text as written; escape it like every
  // echoed value.
  if (!parsed) {
    return std::unexpected(
        cat({path, " must be a valid network CIDR: ", support::text::escape_control_characters(parsed.error())}));
  }
  return models::NetworkCidr{parsed->network, parsed->prefix};
}

bool has_proxy(const models::ProxyConfig& proxy) { return proxy.address.has_value() || proxy.builtin_test_server; }

bool has_legacy_members(const wire::Network& network) {
  return network.defaultPolicy || network.enforcementMode || network.allowedHosts || network.blockedHosts ||
         network.allowLocalNetwork || network.proxy;
}

support::Result<NetworkForm, KostError> parse_legacy(models::ContainerPolicy& policy,
                                                     const std::optional<wire::Network>& section) {
  if (!section) return NetworkForm::directional_or_none;
  const wire::Network& network = *section;
  policy.network_section_present = true;
  policy.network_fields_present = network.defaultPolicy || network.enforcementMode || network.allowLocalNetwork ||
                                  network.allowedHosts || network.blockedHosts;

  bool localhost_form = false;
  if (network.proxy) {
    auto proxy = convert_wire_proxy_at(*network.proxy, "network.proxy");
    if (!proxy) return std::unexpected(config_error(proxy.error()));
    policy.proxy = std::move(*proxy);
    localhost_form = !network.proxy->builtinTestServer && network.proxy->localhost.has_value();
  }
  if (network.defaultPolicy) policy.default_network_policy = *network.defaultPolicy;
  if (network.enforcementMode) policy.network_enforcement_mode = *network.enforcementMode;
  if (network.allowLocalNetwork) policy.allow_local_network = *network.allowLocalNetwork;
  if (network.allowedHosts) policy.allowed_hosts = *network.allowedHosts;
  if (network.blockedHosts) policy.blocked_hosts = *network.blockedHosts;
  return localhost_form ? NetworkForm::legacy_localhost_proxy : NetworkForm::legacy;
}

support::Result<std::vector<models::NetworkRule>, std::string> convert_rules(
    const std::optional<std::vector<wire::NetworkRule>>& rules, std::string_view base_path) {
  std::vector<models::NetworkRule> converted;
  if (!rules) return converted;
  converted.reserve(rules->size());
  for (std::size_t i = 0; i < rules->size(); ++i) {
    auto rule = convert_rule((*rules)[i], base_path, i);
    if (!rule) return std::unexpected(std::move(rule.error()));
    converted.push_back(std::move(*rule));
  }
  return converted;
}

support::Result<void, KostError> check_process_container_proxy(const models::ContainerPolicy& policy) {
  const auto& peer = policy.allowed_proxy_peer;
  const bool proxy = has_proxy(policy.proxy);
  if (peer && equals_ignoring_ascii_case(*peer, kReservedPeerIdentity)) {
    return std::unexpected(config_error(kReservedPeer));
  }
  if (peer && !proxy) return std::unexpected(config_error(kPeerNeedsProxy));
  if (!peer && !proxy) return {};

  if (!policy.network_ingress) return std::unexpected(config_error(kProxyNeedsIngress));
  if (policy.network_ingress->default_value == NetworkAction::deny) {
    return std::unexpected(config_error(kProxyNeedsIngressAllow));
  }
  if (peer && policy.network_ingress->host_loopback != NetworkAction::deny) {
    return std::unexpected(config_error(kScopedProxyNeedsLoopbackDeny));
  }
  if (!peer && policy.network_ingress->host_loopback != NetworkAction::allow) {
    return std::unexpected(config_error(kUnscopedProxyNeedsLoopbackAllow));
  }
  return {};
}

support::Result<NetworkForm, KostError> parse_directional(models::ContainerPolicy& policy,
                                                          const NetworkPolicyInput& input, bool peer_given) {
  if (peer_given) policy.allowed_proxy_peer = input.process_container_network->allowedProxyPeer;
  policy.network_section_present = input.network.has_value();

  if (!input.network) {
    policy.network_egress = models::NetworkEgressPolicy{};
    policy.network_ingress = models::NetworkIngressPolicy{};
  } else {
    const wire::Network& network = *input.network;
    policy.network_fields_present = network.egress.has_value() || network.ingress.has_value();

    models::NetworkEgressPolicy egress;
    if (network.egress) {
      auto allow = convert_rules(network.egress->allow, "network.egress.allow");
      if (!allow) return std::unexpected(config_error(allow.error()));
      auto deny = convert_rules(network.egress->deny, "network.egress.deny");
      if (!deny) return std::unexpected(config_error(deny.error()));
      egress.default_value = network.egress->default_value.value_or(NetworkAction::deny);
      egress.allow = std::move(*allow);
      egress.deny = std::move(*deny);
    }
    policy.network_egress = std::move(egress);

    models::NetworkIngressPolicy ingress;
    if (network.ingress) {
      ingress.default_value = network.ingress->default_value.value_or(NetworkAction::deny);
      ingress.host_loopback = network.ingress->hostLoopback.value_or(NetworkAction::deny);
    }
    policy.network_ingress = ingress;
  }

  const bool wslc = input.backend == ContainmentBackend::wslc;
  if (input.runtime_config && input.runtime_config->networkProxy) {
    policy.runtime_network_proxy = true;
    wire::NetworkProxy wire_proxy;
    wire_proxy.url = input.runtime_config->networkProxy;
    auto proxy = convert_wire_proxy_at(wire_proxy, "runtimeConfig.networkProxy");
    if (!proxy) return std::unexpected(config_error(proxy.error()));
    if (!wslc && !host_is_canonical_loopback(proxy->address->host)) {
      return std::unexpected(config_error(kRuntimeProxyNotLoopback));
    }
    policy.proxy = std::move(*proxy);
  }

  if (!wslc && policy.network_fields_present && has_proxy(policy.proxy)) {
    if (!policy.network_egress) return std::unexpected(config_error(kProxyNeedsEgress));
    const auto& egress = *policy.network_egress;
    if (egress.default_value != NetworkAction::deny || !egress.allow.empty() || !egress.deny.empty()) {
      return std::unexpected(config_error(kProxyNeedsDenyEgress));
    }
  }

  if (input.backend == ContainmentBackend::processcontainer) {
    if (auto checked = check_process_container_proxy(policy); !checked) return std::unexpected(checked.error());
  }
  return NetworkForm::directional_or_none;
}

}  // namespace

support::Result<NetworkForm, KostError> parse_network_policy(models::ContainerPolicy& policy,
                                                             const NetworkPolicyInput& input) {
  const bool legacy = input.network && has_legacy_members(*input.network);
  const bool directional = input.network && (input.network->egress || input.network->ingress);
  const bool runtime_proxy = input.runtime_config && input.runtime_config->networkProxy;
  const bool runtime_section = input.runtime_config.has_value();
  const bool peer_part = input.process_container_network.has_value();
  const bool peer_given = peer_part && input.process_container_network->allowedProxyPeer &&
                          !support::text::is_blank(*input.process_container_network->allowedProxyPeer);

  if (legacy && (directional || runtime_proxy || peer_given)) return std::unexpected(config_error(kMixedForms));
  if (!input.strict_network_schema && (directional || runtime_section || peer_part)) {
    return std::unexpected(config_error(kDirectionalNeedsSchema));
  }
  if (input.strict_network_schema && !legacy) return parse_directional(policy, input, peer_given);
  return parse_legacy(policy, input.network);
}

support::Result<models::NetworkRule, std::string> convert_rule(const wire::NetworkRule& rule,
                                                               std::string_view base_path, std::size_t index) {
  const std::string path = cat({base_path, "[", std::to_string(index), "]"});
  if (rule.to && rule.to->empty()) {
    return std::unexpected(cat({path, ".to must contain at least one destination when specified"}));
  }
  if (rule.ports && rule.ports->empty()) {
    return std::unexpected(cat({path, ".ports must contain at least one selector when specified"}));
  }

  models::NetworkRule converted;
  if (rule.to) {
    std::vector<models::NetworkPeer> peers;
    peers.reserve(rule.to->size());
    for (std::size_t i = 0; i < rule.to->size(); ++i) {
      auto peer = convert_peer((*rule.to)[i], path, i);
      if (!peer) return std::unexpected(std::move(peer.error()));
      peers.push_back(std::move(*peer));
    }
    converted.to = std::move(peers);
  }
  if (rule.ports) {
    std::vector<models::NetworkPort> ports;
    ports.reserve(rule.ports->size());
    for (std::size_t i = 0; i < rule.ports->size(); ++i) {
      auto port = convert_port((*rule.ports)[i], path, i);
      if (!port) return std::unexpected(std::move(port.error()));
      ports.push_back(*port);
    }
    converted.ports = std::move(ports);
  }
  return converted;
}

support::Result<models::NetworkPeer, std::string> convert_peer(const wire::NetworkPeer& peer,
                                                               std::string_view rule_path, std::size_t index) {
  const std::string path = cat({rule_path, ".to[", std::to_string(index), "]"});
  auto cidr = parse_network_cidr(peer.cidr, path + ".cidr");
  if (!cidr) return std::unexpected(std::move(cidr.error()));

  models::NetworkPeer converted{*cidr, {}};
  if (!peer.except) return converted;
  converted.except.reserve(peer.except->size());
  for (std::size_t i = 0; i < peer.except->size(); ++i) {
    auto except = parse_network_cidr((*peer.except)[i], cat({path, ".except[", std::to_string(i), "]"}));
    if (!except) return std::unexpected(std::move(except.error()));
    converted.except.push_back(*except);
  }
  for (std::size_t i = 0; i < converted.except.size(); ++i) {
    if (!converted.cidr.contains_cidr(converted.except[i])) {
      return std::unexpected(cat({path, ".except[", std::to_string(i), "] must be contained within ", path, ".cidr"}));
    }
  }
  return converted;
}

support::Result<models::NetworkPort, std::string> convert_port(const wire::NetworkPort& port,
                                                               std::string_view rule_path, std::size_t index) {
  const std::string path = cat({rule_path, ".ports[", std::to_string(index), "]"});
  if (port.port) {
    if (*port.port == 0) return std::unexpected(cat({path, ".port must be between 1 and 65535"}));
    if (port.endPort) {
      if (*port.endPort == 0) return std::unexpected(cat({path, ".endPort must be between 1 and 65535"}));
      if (*port.endPort < *port.port) {
        return std::unexpected(cat({path, ".endPort must be greater than or equal to port"}));
      }
    }
  } else if (port.endPort) {
    if (*port.endPort == 0) return std::unexpected(cat({path, ".endPort must be between 1 and 65535"}));
    return std::unexpected(cat({path, ".endPort requires port"}));
  }
  if ((port.port || port.endPort) && port.protocol == models::NetworkProtocol::icmp) {
    return std::unexpected(cat({path, " cannot specify port or endPort for protocol='icmp'"}));
  }
  return models::NetworkPort{port.protocol.value_or(models::NetworkProtocol::any), port.port, port.endPort};
}

support::Result<models::ProxyConfig, std::string> convert_wire_proxy_at(const wire::NetworkProxy& proxy,
                                                                        std::string_view path) {
  if (proxy.builtinTestServer) {
    if (!*proxy.builtinTestServer) return std::unexpected(cat({path, ".builtinTestServer must be true when present"}));
    if (proxy.localhost || proxy.url) {
      return std::unexpected(cat({"When ", path, ".builtinTestServer is true, no other proxy options may be set"}));
    }
    return models::ProxyConfig{models::ProxyAddress{"127.0.0.1", std::nullopt, 0}, true};
  }
  if (proxy.localhost) {
    if (*proxy.localhost == 0) return std::unexpected(cat({path, ".localhost must be a port between 1 and 65535"}));
    return models::ProxyConfig{models::ProxyAddress{"127.0.0.1", std::nullopt, *proxy.localhost}, false};
  }
  if (proxy.url) {
    const std::string& text = *proxy.url;
    // Only the redacted form is ever shown, and escaped like every echoed
    // value; it is made only for a refusal.
    const auto shown = [&] { return support::text::escape_control_characters(proxy_env::redact_proxy_url(text)); };
    auto parsed = support::url::parse(text);
    if (!parsed) return std::unexpected(cat({path, " is invalid: ", parsed.error().message()}));
    if (parsed->scheme != "http" && parsed->scheme != "https") {
      return std::unexpected(
          cat({path, " must use the 'http' or 'https' scheme (got '", parsed->scheme, "'): ", shown()}));
    }
    if (!parsed->host || parsed->host->empty()) {
      return std::unexpected(cat({path, " must include a host (e.g., http://localhost:8080), got: ", shown()}));
    }
    if (!parsed->port) {
      return std::unexpected(cat({path, " must include a port (e.g., http://localhost:8080), got: ", shown()}));
    }
    return models::ProxyConfig{models::ProxyAddress::from_url(text, *parsed->host, *parsed->port), false};
  }
  return std::unexpected(cat({path, " must specify builtinTestServer, localhost, or url"}));
}

bool host_is_any_loopback(std::string_view host) {
  if (equals_ignoring_ascii_case(host, "localhost")) return true;
  const auto address = parse_host_address(host);
  if (!address) return false;
  if (address->family == support::net::IpFamily::v4) return address->bytes[0] == 127;
  return *address == *support::net::parse_ip("::1");
}

bool host_is_canonical_loopback(std::string_view host) {
  if (equals_ignoring_ascii_case(host, "localhost")) return true;
  const auto address = parse_host_address(host);
  return address && (*address == *support::net::parse_ip("127.0.0.1") || *address == *support::net::parse_ip("::1"));
}

}  // namespace kost_common::network_parser
