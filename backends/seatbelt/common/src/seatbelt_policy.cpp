#include "seatbelt_common/seatbelt_policy.hpp"

#include "kost_common/network_parser.hpp"

namespace seatbelt_common::seatbelt_policy {
namespace {

using kost_common::models::NetworkAction;
using kost_common::models::NetworkEnforcementMode;
using kost_common::models::NetworkPolicy;

constexpr const char* kProxyWithFirewall =
    "Seatbelt: network.proxy cannot be combined with network.enforcementMode='firewall' or 'both'. macOS Seatbelt "
    "enforces network policy through the sandbox profile and has no packet-filter layer, so a firewall mode cannot "
    "be honored.";
constexpr const char* kProxyUnderAllow =
    "Seatbelt: network.proxy cannot be combined with defaultPolicy='allow'. Outbound network is already "
    "unrestricted under 'allow', so the proxy would have no enforcement effect and any intent to route traffic "
    "through it would be silently ignored. Use defaultPolicy='block' with a loopback proxy (or "
    "'network.proxy.builtinTestServer: true') to actually enforce proxy-only egress.";
constexpr const char* kRemoteProxyUnderBlock =
    "Seatbelt: a remote network.proxy (non-loopback host) cannot be combined with defaultPolicy='block'. Seatbelt "
    "cannot express reachability to a specific remote host, so the proxy would be unreachable and no outbound "
    "connection could succeed. Note that allowedHosts/blockedHosts are never forwarded to an external proxy, so it "
    "cannot enforce them on SARN's behalf. Use a loopback proxy (127.0.0.1, [::1], or localhost) or "
    "'network.proxy.builtinTestServer: true' (testing only, and the only form where SARN enforces the host lists) "
    "for port-scoped reachability under deny.";
constexpr const char* kAllowedHostsUnderBlock =
    "Seatbelt: allowedHosts cannot be combined with defaultPolicy='block'. macOS Seatbelt has no per-host network "
    "filtering primitive, so the allowlist cannot be enforced and would degrade to allow-all outbound -- the "
    "inverse of the requested policy. Use 'network.proxy.builtinTestServer: true' (testing only) for SARN-enforced "
    "host filtering, remove allowedHosts to keep the deny, or remove allowedHosts and use defaultPolicy='allow' if "
    "unrestricted egress is intended.";
constexpr const char* kBlockedHosts =
    "macOS Seatbelt does not support per-host network filtering. 'blockedHosts' cannot be enforced; remove it. To "
    "deny all network, use defaultPolicy: \"block\" without host lists.";
constexpr const char* kHostLoopbackUnderIngressDeny =
    "macOS Seatbelt cannot enforce network.ingress.hostLoopback='allow' alongside network.ingress.default='deny': "
    "the inbound half of host loopback rides the same Seatbelt rule as the inbound default, so it cannot be "
    "granted while that default denies it. Set network.ingress.default='allow' as well, or set "
    "hostLoopback='deny'. Note that an omitted 'hostLoopback' is 'deny', not an inherit of 'default'.";

}  // namespace

support::Result<void, std::string> validate_seatbelt_network_policy(
    const kost_common::models::ContainerPolicy& policy) {
  const auto& proxy = policy.proxy;
  const bool proxied = proxy.address.has_value() || proxy.builtin_test_server;
  const bool blocked = policy.network_egress ? policy.network_egress->default_value == NetworkAction::deny
                                             : policy.default_network_policy == NetworkPolicy::block;
  const auto mode = policy.network_enforcement_mode;

  if (proxied && (mode == NetworkEnforcementMode::firewall || mode == NetworkEnforcementMode::both)) {
    return support::Unexpected<std::string>(kProxyWithFirewall);
  }
  if (proxied && !blocked) return support::Unexpected<std::string>(kProxyUnderAllow);
  if (proxy.address && blocked && !kost_common::network_parser::host_is_canonical_loopback(proxy.address->host)) {
    return support::Unexpected<std::string>(kRemoteProxyUnderBlock);
  }
  if ((proxied || blocked) && !policy.allowed_hosts.empty() && !proxy.builtin_test_server) {
    return support::Unexpected<std::string>(kAllowedHostsUnderBlock);
  }
  if (!policy.blocked_hosts.empty()) return support::Unexpected<std::string>(kBlockedHosts);
  if (policy.network_ingress && policy.network_ingress->host_loopback == NetworkAction::allow &&
      policy.network_ingress->default_value == NetworkAction::deny) {
    return support::Unexpected<std::string>(kHostLoopbackUnderIngressDeny);
  }
  return {};
}

}  // namespace seatbelt_common::seatbelt_policy
