#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kost_common/model_enums.hpp"
#include "support/net/ip.hpp"

// The adapters' form and the lifecycle operation travel with the model, so
// one include gives every record of a run.
#include "kost_common/common_request_ir.hpp"
#include "kost_common/state_aware_operation.hpp"

// The normalised request that every back end reads. Members keep their
// model names; `default` is a C++ keyword, so it is `default_value`.
namespace kost_common::models {

struct NetworkCidr {
  support::net::IpAddress address;
  std::uint8_t prefix_length = 0;

  // True when `other` is of the same family, no wider, and inside this
  // network. A CIDR with host bits set or an over-long prefix contains
  // nothing.
  bool contains_cidr(const NetworkCidr& other) const;

  friend bool operator==(const NetworkCidr&, const NetworkCidr&) = default;
};

struct NetworkPeer {
  NetworkCidr cidr;
  std::vector<NetworkCidr> except;

  friend bool operator==(const NetworkPeer&, const NetworkPeer&) = default;
};

struct NetworkPort {
  NetworkProtocol protocol = NetworkProtocol::any;
  std::optional<std::uint16_t> port;
  std::optional<std::uint16_t> end_port;

  friend bool operator==(const NetworkPort&, const NetworkPort&) = default;
};

struct NetworkRule {
  std::optional<std::vector<NetworkPeer>> to;
  std::optional<std::vector<NetworkPort>> ports;

  friend bool operator==(const NetworkRule&, const NetworkRule&) = default;
};

struct NetworkEgressPolicy {
  NetworkAction default_value = NetworkAction::deny;
  std::vector<NetworkRule> allow;
  std::vector<NetworkRule> deny;

  friend bool operator==(const NetworkEgressPolicy&, const NetworkEgressPolicy&) = default;
};

struct NetworkIngressPolicy {
  NetworkAction default_value = NetworkAction::deny;
  NetworkAction host_loopback = NetworkAction::deny;

  friend bool operator==(const NetworkIngressPolicy&, const NetworkIngressPolicy&) = default;
};

struct ProxyAddress {
  std::string host;
  // The URL exactly as the request wrote it, when the proxy came from one.
  std::optional<std::string> url;
  std::uint16_t port = 0;

  static ProxyAddress from_url(std::string url, std::string host, std::uint16_t port);

  // The stored URL unchanged, else "http://{host}:{port}" with an IPv6 host
  // in brackets.
  std::string to_url() const;

  friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;
};

struct ProxyConfig {
  std::optional<ProxyAddress> address;
  // Held with the address {127.0.0.1, no url, port 0}; the back end fills
  // the port once the test proxy runs.
  bool builtin_test_server = false;

  friend bool operator==(const ProxyConfig&, const ProxyConfig&) = default;
};

struct FallbackPolicy {
  bool allow_dacl_mutation = true;

  friend bool operator==(const FallbackPolicy&, const FallbackPolicy&) = default;
};

struct UiPolicy {
  bool disable = true;
  ClipboardPolicy clipboard = ClipboardPolicy::none;
  bool injection = false;

  friend bool operator==(const UiPolicy&, const UiPolicy&) = default;
};

struct BaseProcessUiConfig {
  std::string isolation = "container";
  bool desktopSystemControl = false;
  std::string systemSettings = "none";
  bool ime = false;

  friend bool operator==(const BaseProcessUiConfig&, const BaseProcessUiConfig&) = default;
};

struct CaptureDenialsConfig {
  std::optional<std::string> output_path;
  CaptureDenialsMode mode = CaptureDenialsMode::block;
  bool retain_etl = false;

  friend bool operator==(const CaptureDenialsConfig&, const CaptureDenialsConfig&) = default;
};

struct ContainerPolicy {
  // Serialised, in this order.
  bool least_privilege_mode = false;
  std::vector<std::string> capabilities;
  std::vector<std::string> readwrite_paths;
  std::vector<std::string> readonly_paths;
  std::vector<std::string> enumerate_paths;
  std::vector<std::string> denied_paths;
  FallbackPolicy fallback;
  NetworkPolicy default_network_policy = NetworkPolicy::block;
  NetworkEnforcementMode network_enforcement_mode = NetworkEnforcementMode::capabilities;
  bool allow_local_network = false;
  std::vector<std::string> allowed_hosts;
  std::vector<std::string> blocked_hosts;
  std::optional<NetworkEgressPolicy> network_egress;
  std::optional<NetworkIngressPolicy> network_ingress;
  std::optional<std::string> allowed_proxy_peer;
  UiPolicy ui;
  BaseProcessUiConfig base_process_ui;
  std::optional<CaptureDenialsConfig> capture_denials;

  // Not serialised.
  ProxyConfig proxy;
  bool network_section_present = false;
  // Legacy form: a legacy member other than proxy was given; directional
  // form: egress or ingress was given.
  bool network_fields_present = false;
  bool runtime_network_proxy = false;
  bool ui_present = false;

  friend bool operator==(const ContainerPolicy&, const ContainerPolicy&) = default;
};

struct LifecycleConfig {
  bool destroy_on_exit = true;
  bool preserve_policy = false;

  friend bool operator==(const LifecycleConfig&, const LifecycleConfig&) = default;
};

struct LxcConfig {
  std::string distribution;
  std::string release;

  friend bool operator==(const LxcConfig&, const LxcConfig&) = default;
};

struct SeatbeltConfig {
  std::optional<std::string> profileOverride;
  std::vector<std::string> extraMachLookups;
  bool guiAccess = false;
  LaunchMethod launchMethod = LaunchMethod::exec;
  bool nestedPty = true;
  bool keychainAccess = false;

  friend bool operator==(const SeatbeltConfig&, const SeatbeltConfig&) = default;
};

struct PortMapping {
  std::uint16_t windows_port = 0;
  std::uint16_t container_port = 0;
  std::string protocol = "tcp";

  friend bool operator==(const PortMapping&, const PortMapping&) = default;
};

struct WslcConfig {
  std::string target_os = "linux";
  std::string image = "alpine:latest";
  std::optional<std::string> image_tar_path;
  std::optional<std::uint32_t> cpu_count;
  std::optional<std::uint64_t> memory_mb;
  bool gpu = false;
  std::optional<std::string> storage_path;
  std::vector<PortMapping> port_mappings;

  friend bool operator==(const WslcConfig&, const WslcConfig&) = default;
};

struct WindowsSandboxConfig {
  std::string daemon_pipe_name = "kost-windows-sandbox";
  std::uint32_t idle_timeout_ms = 300000;

  friend bool operator==(const WindowsSandboxConfig&, const WindowsSandboxConfig&) = default;
};

struct TelemetryConfig {
  std::optional<bool> enabled;
  // The containment name as the request gave it; "process" when it named none.
  std::string containment = "process";

  friend bool operator==(const TelemetryConfig&, const TelemetryConfig&) = default;
};

// Built only by the normalisers; the entry point then sets the last three
// flags from the command line.
struct ExecutionRequest {
  ContainmentBackend backend = ContainmentBackend::seatbelt;
  ContractVersion contract_version = contract_v0_10_0_alpha;
  std::string container_name;
  std::string script;
  std::string working_directory;
  std::optional<std::vector<std::string>> env;  // "NAME=value" entries as written
  bool inherit_default_env = false;
  bool default_env_rules = false;
  std::uint32_t timeout_ms = 0;  // 0: no time-out
  ContainerPolicy policy;
  LifecycleConfig lifecycle;
  LxcConfig lxc;
  std::optional<SeatbeltConfig> seatbelt;
  std::optional<WslcConfig> wslc;
  std::optional<WindowsSandboxConfig> windows_sandbox;
  std::optional<HyperlightRuntime> hyperlight_runtime;
  std::optional<TelemetryConfig> telemetry;
  std::optional<std::string> test_message;
  bool strict_network_schema = false;
  bool experimental = false;
  bool allow_testing_features = false;
  bool dry_run = false;

  friend bool operator==(const ExecutionRequest&, const ExecutionRequest&) = default;
};

}  // namespace kost_common::models

namespace kost_common {
// The names the rest of the runner uses most.
using common_request_ir::CommonRequestIR;
using common_request_ir::IrContainment;
using models::ContainerPolicy;
using models::ContainmentBackend;
using models::ExecutionRequest;
using models::ProxyAddress;
using models::ProxyConfig;
using state_aware_operation::StateAwareOperation;
}  // namespace kost_common
