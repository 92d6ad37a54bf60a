#pragma once

#include "kost_common/execution_request.hpp"
#include "support/json/value.hpp"

// The serialised (JSON) form of the model records: snake-case keys except for
// SeatbeltConfig and BaseProcessUiConfig, enums as their texts, absent values
// as null, numbers as integers. The policy hash is built from it.
namespace kost_common::models {

support::json::Value to_json(const NetworkCidr& cidr);
support::json::Value to_json(const NetworkPeer& peer);
support::json::Value to_json(const NetworkPort& port);
support::json::Value to_json(const NetworkRule& rule);
support::json::Value to_json(const NetworkEgressPolicy& egress);
support::json::Value to_json(const NetworkIngressPolicy& ingress);
support::json::Value to_json(const FallbackPolicy& fallback);
support::json::Value to_json(const UiPolicy& ui);
support::json::Value to_json(const BaseProcessUiConfig& ui);
support::json::Value to_json(const CaptureDenialsConfig& capture);
// The first eighteen fields only: the proxy and the four presence flags are
// not part of the serialised policy.
support::json::Value to_json(const ContainerPolicy& policy);
support::json::Value to_json(const LifecycleConfig& lifecycle);
support::json::Value to_json(const LxcConfig& lxc);
support::json::Value to_json(const SeatbeltConfig& seatbelt);
support::json::Value to_json(const PortMapping& mapping);
support::json::Value to_json(const WslcConfig& wslc);
support::json::Value to_json(const WindowsSandboxConfig& windows_sandbox);

}  // namespace kost_common::models
