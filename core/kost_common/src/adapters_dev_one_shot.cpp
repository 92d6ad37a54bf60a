#include <optional>
#include <utility>

#include "kost_common/config_contract_adapters/dev/one_shot.hpp"
#include "kost_common/config_contract_adapters/dev/sections.hpp"

namespace kost_common::config_contract_adapters::dev::one_shot {
namespace {

namespace contract = sarn_config_contract::dev;
using common_request_ir::IrContainment;
using contract::one_shot::Containment;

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
    case Containment::Vm:
      return IrContainment::vm;
    case Containment::WindowsSandbox:
      return IrContainment::windows_sandbox;
    case Containment::Microvm:
      return IrContainment::microvm;
    case Containment::Hyperlight:
      return IrContainment::hyperlight;
    case Containment::Wslc:
      return IrContainment::wslc;
    case Containment::IsolationSession:
      break;
  }
  return IrContainment::isolation_session;
}

models::HyperlightRuntime runtime(contract::experimental::HyperlightRuntime value) {
  using R = contract::experimental::HyperlightRuntime;
  switch (value) {
    case R::Agent:
      return models::HyperlightRuntime::agent;
    case R::Python:
      return models::HyperlightRuntime::python;
    case R::PythonShell:
      return models::HyperlightRuntime::python_shell;
    case R::Node:
      return models::HyperlightRuntime::node;
    case R::Bash:
      return models::HyperlightRuntime::bash;
    case R::DotnetJit:
      break;
  }
  return models::HyperlightRuntime::dotnet_jit;
}

}  // namespace

common_request_ir::CommonRequestIR into_common_request_ir(contract::one_shot::Request request) {
  common_request_ir::CommonRequestIR ir;
  ir.contract_version = models::contract_v0_10_0_alpha;
  ir.phase = common_request_ir::IrPhase::one_shot;
  if (request.containment) ir.containment = containment(*request.containment);
  ir.strict_network_schema = true;
  ir.default_env_rules = true;
  sections::move_shared_one_shot_sections(request, ir);

  if (request.test) ir.test = wire::Test{std::move(request.test->message)};
  if (request.windows_sandbox) {
    ir.windows_sandbox = wire::WindowsSandbox{request.windows_sandbox->idle_timeout_ms,
                                              request.windows_sandbox->idle_timeout,
                                              std::move(request.windows_sandbox->daemon_pipe_name)};
  }
  if (request.hyperlight) {
    wire::Hyperlight hyperlight;
    if (request.hyperlight->runtime) hyperlight.runtime = runtime(*request.hyperlight->runtime);
    ir.hyperlight = hyperlight;
  }
  return ir;
}

}  // namespace kost_common::config_contract_adapters::dev::one_shot
