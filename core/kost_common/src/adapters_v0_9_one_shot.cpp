#include <utility>

#include "kost_common/config_contract_adapters/dev/sections.hpp"
#include "kost_common/config_contract_adapters/v0_9/one_shot.hpp"

namespace kost_common::config_contract_adapters::v0_9::one_shot {
namespace {

using common_request_ir::IrContainment;
using sarn_config_contract::published::v0_9_0_alpha::one_shot::Containment;

IrContainment containment(Containment value) {
  switch (value) {
    case Containment::Process:
      return IrContainment::process;
    case Containment::ProcessContainer:
      return IrContainment::processcontainer;
    case Containment::Lxc:
      return IrContainment::lxc;
    case Containment::Bubblewrap:
      return IrContainment::bubblewrap;
    case Containment::Seatbelt:
      return IrContainment::seatbelt;
    case Containment::IsolationSession:
      return IrContainment::isolation_session;
    case Containment::Wslc:
      break;
  }
  return IrContainment::wslc;
}

}  // namespace

common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_9_0_alpha::one_shot::Request request) {
  // This family has no experimental sections (test, windowsSandbox,
  // hyperlight); their slots stay absent.
  common_request_ir::CommonRequestIR ir;
  ir.contract_version = models::contract_v0_9_0_alpha;
  ir.phase = common_request_ir::IrPhase::one_shot;
  if (request.containment) ir.containment = containment(*request.containment);
  ir.strict_network_schema = true;
  ir.default_env_rules = true;
  dev::sections::move_shared_one_shot_sections(request, ir);
  return ir;
}

}  // namespace kost_common::config_contract_adapters::v0_9::one_shot
