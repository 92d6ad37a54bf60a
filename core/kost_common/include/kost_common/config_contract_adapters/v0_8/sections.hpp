#pragma once

#include <utility>

#include "contract/v0_8_0_alpha/network.hpp"
#include "contract/v0_8_0_alpha/request.hpp"
#include "kost_common/common_request_ir.hpp"
#include "kost_common/config_contract_adapters/dev/sections.hpp"
#include "kost_common/model_enums.hpp"
#include "kost_common/wire.hpp"

// The one-shot sections of 0.8.0-alpha in the version-neutral wire form,
// with what the families 0.6.0-alpha and 0.7.0-alpha share with it: the
// process and Seatbelt records, the proxy choice and the host-list members
// of the network. Values move as read; nothing is checked.
namespace kost_common::config_contract_adapters::v0_8::sections {

namespace contract = sarn_config_contract::published::v0_8_0_alpha;

// No inheritDefaultEnv: these families have none.
wire::Process convert_process(contract::request::Process in);
wire::Seatbelt convert_seatbelt(contract::request::Seatbelt in);
// The process container without its filesystem part, which came later.
wire::ProcessContainer convert_process_container(contract::request::ProcessContainer in);
// Exactly one member set, builtinTestServer only ever to true.
wire::NetworkProxy convert_proxy(contract::network::NetworkProxy in);
models::NetworkPolicy convert_default_policy(contract::network::DefaultNetworkPolicy value);
models::NetworkEnforcementMode convert_enforcement_mode(contract::network::NetworkEnforcementMode value);
// The host-list members and the directional egress and ingress parts side
// by side, whatever their mixture.
wire::Network convert_network(contract::network::Network in);

// The host-list members (default policy, enforcement mode, host lists,
// local-network switch, proxy) of any of these families' networks; the
// directional parts stay absent.
template <class Network>
wire::Network convert_host_list_network(Network& in) {
  wire::Network out;
  if (in.default_policy) out.defaultPolicy = convert_default_policy(*in.default_policy);
  if (in.enforcement_mode) out.enforcementMode = convert_enforcement_mode(*in.enforcement_mode);
  out.allowedHosts = std::move(in.allowed_hosts);
  out.blockedHosts = std::move(in.blocked_hosts);
  out.allowLocalNetwork = in.allow_local_network;
  if (in.proxy) out.proxy = convert_proxy(std::move(*in.proxy));
  return out;
}

// The common record of a one-shot request of the families 0.6.0-alpha to
// 0.8.0-alpha with what they all hold the same way: the family's version,
// the process and the stable sections. None of them has a default child
// environment, and the directional network form is not admitted (0.8.0-alpha
// admits it itself). Network, process container and the later sections are
// the family's own to add. The request's sections are left moved from.
template <class Request>
common_request_ir::CommonRequestIR one_shot_ir(Request& request, models::ContractVersion version) {
  common_request_ir::CommonRequestIR ir;
  ir.contract_version = version;
  ir.phase = common_request_ir::IrPhase::one_shot;
  ir.strict_network_schema = false;
  ir.default_env_rules = false;
  dev::sections::move_stable_sections(request, ir);
  ir.process = convert_process(std::move(request.process));
  return ir;
}

}  // namespace kost_common::config_contract_adapters::v0_8::sections
