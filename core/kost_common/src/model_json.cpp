#include "kost_common/model_json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/net/ip.hpp"

namespace kost_common::models {

namespace {

using support::json::Array;
using support::json::Object;
using support::json::Value;

Value text(std::string_view value) { return Value(value); }

Value strings(const std::vector<std::string>& values) {
  Array array;
  array.reserve(values.size());
  for (const auto& value : values) array.emplace_back(value);
  return Value(std::move(array));
}

template <class T>
Value list(const std::vector<T>& values) {
  Array array;
  array.reserve(values.size());
  for (const auto& value : values) array.push_back(to_json(value));
  return Value(std::move(array));
}

template <class T>
Value optional_list(const std::optional<std::vector<T>>& values) {
  return values ? list(*values) : Value(nullptr);
}

template <class T>
Value optional_record(const std::optional<T>& value) {
  return value ? to_json(*value) : Value(nullptr);
}

Value optional_text(const std::optional<std::string>& value) { return value ? Value(*value) : Value(nullptr); }

template <class N>
Value optional_number(const std::optional<N>& value) {
  return value ? Value(static_cast<std::uint64_t>(*value)) : Value(nullptr);
}

Value number(std::uint64_t value) { return Value(value); }

}  // namespace

Value to_json(const NetworkCidr& cidr) {
  return Object{{"address", text(support::net::to_string(cidr.address))},
                {"prefix_length", number(cidr.prefix_length)}};
}

Value to_json(const NetworkPeer& peer) { return Object{{"cidr", to_json(peer.cidr)}, {"except", list(peer.except)}}; }

Value to_json(const NetworkPort& port) {
  return Object{{"protocol", text(to_text(port.protocol))},
                {"port", optional_number(port.port)},
                {"end_port", optional_number(port.end_port)}};
}

Value to_json(const NetworkRule& rule) {
  return Object{{"to", optional_list(rule.to)}, {"ports", optional_list(rule.ports)}};
}

Value to_json(const NetworkEgressPolicy& egress) {
  return Object{
      {"default", text(to_text(egress.default_value))}, {"allow", list(egress.allow)}, {"deny", list(egress.deny)}};
}

Value to_json(const NetworkIngressPolicy& ingress) {
  return Object{{"default", text(to_text(ingress.default_value))},
                {"host_loopback", text(to_text(ingress.host_loopback))}};
}

Value to_json(const FallbackPolicy& fallback) {
  return Object{{"allow_dacl_mutation", Value(fallback.allow_dacl_mutation)}};
}

Value to_json(const UiPolicy& ui) {
  return Object{
      {"disable", Value(ui.disable)}, {"clipboard", text(to_text(ui.clipboard))}, {"injection", Value(ui.injection)}};
}

Value to_json(const BaseProcessUiConfig& ui) {
  return Object{{"isolation", text(ui.isolation)},
                {"desktopSystemControl", Value(ui.desktopSystemControl)},
                {"systemSettings", text(ui.systemSettings)},
                {"ime", Value(ui.ime)}};
}

Value to_json(const CaptureDenialsConfig& capture) {
  return Object{{"mode", text(to_text(capture.mode))},
                {"output_path", optional_text(capture.output_path)},
                {"retain_etl", Value(capture.retain_etl)}};
}

Value to_json(const ContainerPolicy& policy) {
  return Object{
      {"least_privilege_mode", Value(policy.least_privilege_mode)},
      {"capabilities", strings(policy.capabilities)},
      {"readwrite_paths", strings(policy.readwrite_paths)},
      {"readonly_paths", strings(policy.readonly_paths)},
      {"enumerate_paths", strings(policy.enumerate_paths)},
      {"denied_paths", strings(policy.denied_paths)},
      {"fallback", to_json(policy.fallback)},
      {"default_network_policy", text(to_text(policy.default_network_policy))},
      {"network_enforcement_mode", text(to_text(policy.network_enforcement_mode))},
      {"allow_local_network", Value(policy.allow_local_network)},
      {"allowed_hosts", strings(policy.allowed_hosts)},
      {"blocked_hosts", strings(policy.blocked_hosts)},
      {"network_egress", optional_record(policy.network_egress)},
      {"network_ingress", optional_record(policy.network_ingress)},
      {"allowed_proxy_peer", optional_text(policy.allowed_proxy_peer)},
      {"ui", to_json(policy.ui)},
      {"base_process_ui", to_json(policy.base_process_ui)},
      {"capture_denials", optional_record(policy.capture_denials)},
  };
}

Value to_json(const LifecycleConfig& lifecycle) {
  return Object{{"destroy_on_exit", Value(lifecycle.destroy_on_exit)},
                {"preserve_policy", Value(lifecycle.preserve_policy)}};
}

Value to_json(const LxcConfig& lxc) {
  return Object{{"distribution", text(lxc.distribution)}, {"release", text(lxc.release)}};
}

Value to_json(const SeatbeltConfig& seatbelt) {
  return Object{{"profileOverride", optional_text(seatbelt.profileOverride)},
                {"guiAccess", Value(seatbelt.guiAccess)},
                {"launchMethod", text(to_text(seatbelt.launchMethod))},
                {"nestedPty", Value(seatbelt.nestedPty)},
                {"keychainAccess", Value(seatbelt.keychainAccess)},
                {"extraMachLookups", strings(seatbelt.extraMachLookups)}};
}

Value to_json(const PortMapping& mapping) {
  return Object{{"windows_port", number(mapping.windows_port)},
                {"container_port", number(mapping.container_port)},
                {"protocol", text(mapping.protocol)}};
}

Value to_json(const WslcConfig& wslc) {
  return Object{{"target_os", text(wslc.target_os)},
                {"image", text(wslc.image)},
                {"image_tar_path", optional_text(wslc.image_tar_path)},
                {"cpu_count", optional_number(wslc.cpu_count)},
                {"memory_mb", optional_number(wslc.memory_mb)},
                {"gpu", Value(wslc.gpu)},
                {"storage_path", optional_text(wslc.storage_path)},
                {"port_mappings", list(wslc.port_mappings)}};
}

Value to_json(const WindowsSandboxConfig& windows_sandbox) {
  return Object{{"idle_timeout_ms", number(windows_sandbox.idle_timeout_ms)},
                {"daemon_pipe_name", text(windows_sandbox.daemon_pipe_name)}};
}

}  // namespace kost_common::models
