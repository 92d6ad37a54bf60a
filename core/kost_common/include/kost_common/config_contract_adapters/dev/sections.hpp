#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "contract/dev/stable.hpp"
#include "contract/dev/wslc.hpp"
#include "kost_common/common_request_ir.hpp"
#include "kost_common/config_contract_adapters/containment_by_name.hpp"
#include "kost_common/config_contract_adapters/dev/common.hpp"
#include "kost_common/model_enums.hpp"
#include "kost_common/wire.hpp"

// The one-shot sections that 0.10.0-alpha shares with the older families
// that hold the same records, in the version-neutral wire form. Values move
// as read; nothing is checked.
namespace kost_common::config_contract_adapters::dev::sections {

wire::Process convert_process(sarn_config_contract::dev::stable::Process in);
wire::Filesystem convert_filesystem(sarn_config_contract::dev::stable::Filesystem in);
wire::ProcessContainer convert_process_container(sarn_config_contract::dev::stable::ProcessContainer in);
// The parts of a process container that every family with them shares.
wire::ProcessContainerUi convert_process_container_ui(sarn_config_contract::dev::stable::ProcessContainerUi in);
wire::CaptureDenials convert_capture_denials(sarn_config_contract::dev::stable::CaptureDenials in);
// The launch method stays absent: no family has it in this record.
wire::Seatbelt convert_seatbelt(sarn_config_contract::dev::stable::Seatbelt in);
wire::Ui convert_ui(const sarn_config_contract::dev::stable::Ui& in);

// A port mapping's protocol: a family that reads a left-out protocol as tcp
// gives tcp; one that keeps it optional gives it as read.
inline std::optional<wire::TransportProtocol> transport_protocol(sarn_config_contract::dev::wslc::TransportProtocol) {
  return wire::TransportProtocol::tcp;
}
inline std::optional<wire::TransportProtocol> transport_protocol(
    const std::optional<sarn_config_contract::dev::wslc::TransportProtocol>& protocol) {
  if (!protocol) return std::nullopt;
  return transport_protocol(*protocol);
}

template <class Mapping>
wire::Wslc convert_one_shot_wslc(sarn_config_contract::dev::wslc::BasicOneShotWslc<Mapping> in) {
  wire::Wslc out;
  out.targetOs = std::move(in.target_os);
  out.image = std::move(in.image);
  out.imageTarPath = std::move(in.image_tar_path);
  out.cpuCount = in.cpu_count;
  out.memoryMb = in.memory_mb;
  out.gpu = in.gpu;
  out.storagePath = std::move(in.storage_path);
  if (in.port_mappings) {
    std::vector<wire::PortMapping> mappings;
    mappings.reserve(in.port_mappings->size());
    for (const Mapping& mapping : *in.port_mappings) {
      mappings.push_back(wire::PortMapping{mapping.windows_port.get(), mapping.container_port.get(),
                                           transport_protocol(mapping.protocol)});
    }
    out.portMappings = std::move(mappings);
  }
  return out;
}

// The sections that every family's one-shot request holds in the records of
// 0.10.0-alpha (container id, containment by name, lifecycle, filesystem,
// fallback, ui, lxc), moved into `ir`; the request's sections are left moved
// from.
template <class Request>
void move_stable_sections(Request& request, common_request_ir::CommonRequestIR& ir) {
  ir.container_id = std::move(request.container_id);
  if (request.containment) ir.containment = containment_by_name(*request.containment);
  if (request.lifecycle) {
    ir.lifecycle = wire::Lifecycle{request.lifecycle->destroy_on_exit, request.lifecycle->preserve_policy};
  }
  if (request.filesystem) ir.filesystem = convert_filesystem(std::move(*request.filesystem));
  if (request.fallback) ir.fallback = wire::Fallback{request.fallback->allow_dacl_mutation};
  if (request.ui) ir.ui = convert_ui(*request.ui);
  if (request.lxc) ir.lxc = wire::Lxc{std::move(request.lxc->distribution), std::move(request.lxc->release)};
}

// The common record of a one-shot request of a family that holds its
// sections under the keys and records of 0.10.0-alpha: the family's version,
// its containment by name, the directional network and default environment
// rules of these families, and every section but the experimental ones. The
// request's sections are left moved from.
template <class Request>
common_request_ir::CommonRequestIR shared_one_shot_ir(Request& request, models::ContractVersion version) {
  common_request_ir::CommonRequestIR ir;
  ir.contract_version = version;
  ir.phase = common_request_ir::IrPhase::one_shot;
  ir.strict_network_schema = true;
  ir.default_env_rules = true;
  move_stable_sections(request, ir);
  ir.schema = std::move(request.schema);
  ir.comment = std::move(request.comment);
  ir.process = convert_process(std::move(request.process));
  if (request.process_container)
    ir.process_container = convert_process_container(std::move(*request.process_container));
  if (request.network) ir.network = common::convert_network(std::move(*request.network));
  if (request.runtime_config) ir.runtime_config = wire::RuntimeConfig{std::move(request.runtime_config->network_proxy)};
  if (request.seatbelt) ir.seatbelt = convert_seatbelt(std::move(*request.seatbelt));
  if (request.wslc) ir.wslc = convert_one_shot_wslc(std::move(*request.wslc));
  if (request.telemetry) ir.telemetry = wire::Telemetry{request.telemetry->enabled};
  return ir;
}

}  // namespace kost_common::config_contract_adapters::dev::sections
