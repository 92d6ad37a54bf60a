#include <string>
#include <utility>
#include <vector>

#include "kost_common/config_contract_adapters/dev/common.hpp"
#include "kost_common/config_contract_adapters/v0_8/sections.hpp"

namespace kost_common::config_contract_adapters::v0_8::sections {

wire::Process convert_process(contract::request::Process in) {
  return wire::Process{std::move(in.command_line).into_string(), std::move(in.cwd), std::move(in.env), in.timeout,
                       std::nullopt};
}

wire::Seatbelt convert_seatbelt(contract::request::Seatbelt in) {
  wire::Seatbelt out = dev::sections::convert_seatbelt(
      sarn_config_contract::dev::stable::Seatbelt{std::move(in.profile_override), in.gui_access, in.nested_pty,
                                                  in.keychain_access, std::move(in.extra_mach_lookups)});
  if (in.launch_method) {
    out.launchMethod = *in.launch_method == contract::request::LaunchMethod::Open ? models::LaunchMethod::open
                                                                                  : models::LaunchMethod::exec;
  }
  return out;
}

wire::ProcessContainer convert_process_container(contract::request::ProcessContainer in) {
  wire::ProcessContainer out;
  out.leastPrivilege = in.least_privilege;
  out.learningMode = in.learning_mode;
  if (in.capabilities) {
    std::vector<std::string> names;
    names.reserve(in.capabilities->size());
    for (auto& capability : *in.capabilities) names.push_back(std::move(capability).into_string());
    out.capabilities = std::move(names);
  }
  if (in.capture_denials) out.captureDenials = dev::sections::convert_capture_denials(std::move(*in.capture_denials));
  if (in.ui) out.ui = dev::sections::convert_process_container_ui(std::move(*in.ui));
  if (in.network) out.network = wire::ProcessContainerNetwork{std::move(in.network->allowed_proxy_peer)};
  return out;
}

wire::NetworkProxy convert_proxy(contract::network::NetworkProxy in) {
  using Proxy = contract::network::NetworkProxy;
  wire::NetworkProxy out;
  if (auto* localhost = std::get_if<Proxy::Localhost>(&in.choice)) {
    out.localhost = localhost->port.get();
  } else if (auto* url = std::get_if<Proxy::Url>(&in.choice)) {
    out.url = std::move(url->url);
  } else {
    out.builtinTestServer = true;
  }
  return out;
}

models::NetworkPolicy convert_default_policy(contract::network::DefaultNetworkPolicy value) {
  return value == contract::network::DefaultNetworkPolicy::Block ? models::NetworkPolicy::block
                                                                 : models::NetworkPolicy::allow;
}

models::NetworkEnforcementMode convert_enforcement_mode(contract::network::NetworkEnforcementMode value) {
  using M = contract::network::NetworkEnforcementMode;
  switch (value) {
    case M::Capabilities:
      return models::NetworkEnforcementMode::capabilities;
    case M::Firewall:
      return models::NetworkEnforcementMode::firewall;
    case M::Both:
      break;
  }
  return models::NetworkEnforcementMode::both;
}

wire::Network convert_network(contract::network::Network in) {
  wire::Network out = convert_host_list_network(in);
  wire::Network directional = dev::common::convert_network(
      sarn_config_contract::dev::network::Network{std::move(in.egress), std::move(in.ingress)});
  out.egress = std::move(directional.egress);
  out.ingress = std::move(directional.ingress);
  return out;
}

}  // namespace kost_common::config_contract_adapters::v0_8::sections
