#pragma once

#include <cstdint>
#include <optional>

#include "kost_common/execution_request.hpp"
#include "kost_common/script_response.hpp"

// Checks every back end applies before it starts anything.
namespace kost_common::validator {

// The network features a back end can enforce, as bits of one byte.
using NetworkFeatureSet = std::uint8_t;
inline constexpr NetworkFeatureSet kEgressRules = 1;          // network.egress.allow / deny
inline constexpr NetworkFeatureSet kIngressDefault = 2;       // network.ingress.default
inline constexpr NetworkFeatureSet kIngressHostLoopback = 4;  // network.ingress.hostLoopback
inline constexpr NetworkFeatureSet kRuntimeNetworkProxy = 8;  // runtimeConfig.networkProxy
inline constexpr NetworkFeatureSet kEgressDefault = 16;       // network.egress.default
inline constexpr NetworkFeatureSet kAllowedProxyPeer = 32;    // processContainer.network.allowedProxyPeer

// A ScriptResponse::error_only refusal (exit code -1), or nothing.
std::optional<models::ScriptResponse> validate_common(const models::ExecutionRequest& request);

// Refuses the network settings outside `supported`, and host lists that
// contradict the default policy; first failure wins.
std::optional<models::ScriptResponse> validate_network_policy_support(const models::ExecutionRequest& request,
                                                                      NetworkFeatureSet supported);

}  // namespace kost_common::validator
