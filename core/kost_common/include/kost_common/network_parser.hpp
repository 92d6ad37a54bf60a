#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kost_common/error.hpp"
#include "kost_common/execution_request.hpp"
#include "kost_common/wire.hpp"
#include "support/result.hpp"

// Turns the network part of a request into the network fields of the
// policy: the legacy form (default policy, enforcement mode, host lists, one
// proxy) or the directional form (egress and ingress with CIDR rules, a
// runtime proxy and a process-container proxy peer).
namespace kost_common::network_parser {

struct NetworkPolicyInput {
  std::optional<wire::Network> network;
  std::optional<wire::RuntimeConfig> runtime_config;
  std::optional<wire::ProcessContainerNetwork> process_container_network;
  bool strict_network_schema = false;
  models::ContainmentBackend backend = models::ContainmentBackend::seatbelt;
};

// Which form was read; the normaliser picks its back-end rules by it.
enum class NetworkForm {
  directional_or_none,     // directional form, or no network section
  legacy_localhost_proxy,  // legacy, with network.proxy in its localhost form
  legacy,
};

// Fills the network fields of `policy`. Failures are ConfigParse errors;
// nothing is logged.
support::Result<NetworkForm, KostError> parse_network_policy(models::ContainerPolicy& policy,
                                                             const NetworkPolicyInput& input);

// The converters name the JSON path of the offending value in their
// message. `base_path` is the path of the rule list ("network.egress.allow").
support::Result<models::NetworkRule, std::string> convert_rule(const wire::NetworkRule& rule,
                                                               std::string_view base_path, std::size_t index);
support::Result<models::NetworkPeer, std::string> convert_peer(const wire::NetworkPeer& peer,
                                                               std::string_view rule_path, std::size_t index);
support::Result<models::NetworkPort, std::string> convert_port(const wire::NetworkPort& port,
                                                               std::string_view rule_path, std::size_t index);

// `path` names the proxy in messages ("network.proxy").
support::Result<models::ProxyConfig, std::string> convert_wire_proxy_at(const wire::NetworkProxy& proxy,
                                                                        std::string_view path);

// "localhost" in any ASCII case, any 127.x.y.z address, or ::1; one pair of
// enclosing brackets is allowed.
bool host_is_any_loopback(std::string_view host);
// "localhost" in any ASCII case, 127.0.0.1 or ::1; one pair of enclosing
// brackets is allowed.
bool host_is_canonical_loopback(std::string_view host);

}  // namespace kost_common::network_parser
