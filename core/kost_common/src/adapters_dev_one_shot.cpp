#include <optional>
#include <utility>

#include "kost_common/config_contract_adapters/dev/one_shot.hpp"
#include "kost_common/config_contract_adapters/dev/sections.hpp"

namespace kost_common::config_contract_adapters::dev::one_shot {
namespace {

namespace contract = sarn_config_contract::dev;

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
  common_request_ir::CommonRequestIR ir = sections::shared_one_shot_ir(request, models::contract_v0_10_0_alpha);
  if (request.test) ir.test = wire::Test{std::move(request.test->message)};
  if (request.windows_sandbox) {
    ir.windows_sandbox =
        wire::WindowsSandbox{request.windows_sandbox->idle_timeout_ms, request.windows_sandbox->idle_timeout,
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
