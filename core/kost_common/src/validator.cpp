#include "kost_common/validator.hpp"

namespace kost_common::validator {
namespace {

using models::ContainmentBackend;
using models::NetworkAction;
using models::NetworkPolicy;
using models::ScriptResponse;

std::optional<ScriptResponse> refuse(const char* message) { return ScriptResponse::error_only(message); }

bool lacks(NetworkFeatureSet supported, NetworkFeatureSet feature) { return (supported & feature) == 0; }

}  // namespace

std::optional<ScriptResponse> validate_common(const models::ExecutionRequest& request) {
  if (request.script.empty()) return refuse("Script content must not be empty.");
  if (request.policy.proxy.builtin_test_server && !request.allow_testing_features) {
    return refuse(
        "network.proxy.builtinTestServer is a testing-only feature and requires the --allow-testing-features "
        "flag. For production, point network.proxy at a real HTTP proxy via 'localhost' or 'url'.");
  }
  if (!request.policy.enumerate_paths.empty() && request.backend != ContainmentBackend::processcontainer) {
    return refuse(
        "processContainer.filesystem.enumeratePaths is supported only by the Windows ProcessContainer backend");
  }
  return std::nullopt;
}

std::optional<ScriptResponse> validate_network_policy_support(const models::ExecutionRequest& request,
                                                              NetworkFeatureSet supported) {
  const models::ContainerPolicy& policy = request.policy;
  const bool proxy_configured = policy.proxy.address.has_value() || policy.proxy.builtin_test_server;
  // Directional settings mixed with the legacy network form.
  const bool legacy_conflict = policy.network_fields_present || (policy.network_egress.has_value() && proxy_configured);

  if (lacks(supported, kEgressDefault) && policy.network_egress) {
    if (policy.network_egress->default_value == NetworkAction::allow || legacy_conflict) {
      return refuse("network.egress.default is not supported by the selected backend");
    }
    if (policy.default_network_policy == NetworkPolicy::allow) {
      return refuse("network.egress.default='deny' conflicts with the legacy outbound policy");
    }
  }
  if (lacks(supported, kEgressRules) && policy.network_egress &&
      (!policy.network_egress->allow.empty() || !policy.network_egress->deny.empty())) {
    return refuse("network.egress allow/deny rules are not supported by the selected backend");
  }
  if (lacks(supported, kIngressDefault) && policy.network_ingress) {
    if (policy.network_ingress->default_value == NetworkAction::allow || legacy_conflict) {
      return refuse("network.ingress.default is not supported by the selected backend");
    }
    if (policy.allow_local_network) {
      return refuse("network.ingress.default='deny' conflicts with the legacy inbound policy");
    }
  }
  if (lacks(supported, kIngressHostLoopback) && policy.network_ingress) {
    if (policy.network_ingress->host_loopback == NetworkAction::allow || legacy_conflict) {
      return refuse("network.ingress.hostLoopback is not supported by the selected backend");
    }
    if (policy.allow_local_network) {
      return refuse("network.ingress.hostLoopback='deny' conflicts with the legacy inbound policy");
    }
  }
  if (policy.default_network_policy == NetworkPolicy::block && policy.allowed_hosts.empty() &&
      !policy.blocked_hosts.empty()) {
    return refuse("blockedHosts requires allowedHosts when network.defaultPolicy='block'");
  }
  if (policy.default_network_policy == NetworkPolicy::allow && !policy.allowed_hosts.empty()) {
    return refuse("allowedHosts requires network.defaultPolicy='block'");
  }
  if (lacks(supported, kAllowedProxyPeer) && policy.allowed_proxy_peer) {
    return refuse("processContainer.network.allowedProxyPeer is not supported by the selected backend");
  }
  if (lacks(supported, kRuntimeNetworkProxy) && policy.runtime_network_proxy) {
    return refuse("runtimeConfig.networkProxy is not supported by the selected backend");
  }
  return std::nullopt;
}

}  // namespace kost_common::validator
