#include <utility>

#include "kost_common/config_contract_adapters/dev/common.hpp"
#include "kost_common/config_contract_adapters/dev/state_aware.hpp"

namespace kost_common::config_contract_adapters::dev::state_aware {
namespace {

namespace op = state_aware_operation;

// `$schema`, `_comment` and `telemetry`: what every lifecycle request keeps.
template <class Request>
common_request_ir::CommonRequestIR shared_part(Request& request) {
  common_request_ir::CommonRequestIR common = empty_common_part();
  common.schema = std::move(request.schema);
  common.comment = std::move(request.comment);
  if (request.telemetry) common.telemetry = wire::Telemetry{request.telemetry->enabled};
  return common;
}

std::optional<wire::Filesystem> filesystem(std::optional<sarn_config_contract::dev::stable::Filesystem>& in) {
  if (!in) return std::nullopt;
  return wire::Filesystem{std::move(in->readwrite_paths), std::move(in->readonly_paths), std::move(in->denied_paths)};
}

// The isolation session's network is fixed: everything open, nothing else.
wire::Network isolation_session_network() {
  wire::Network network;
  network.egress = wire::NetworkEgress{models::NetworkAction::allow, std::nullopt, std::nullopt};
  network.ingress = wire::NetworkIngress{models::NetworkAction::allow, models::NetworkAction::allow};
  return network;
}

namespace provision = sarn_config_contract::dev::state_aware::provision;

support::Result<StateAwareInput, KostError> provision_input(
    provision::isolation_session::IsolationSessionProvisionRequest request) {
  common_request_ir::CommonRequestIR common = shared_part(request);
  common.network = isolation_session_network();
  op::ProvisionIsolationSession operation;
  if (request.isolation_session && request.isolation_session->provision) {
    operation.provision = op::IsolationSessionProvision{std::move(request.isolation_session->provision->app_id)};
  }
  return StateAwareInput::create(std::move(common), operation);
}

support::Result<StateAwareInput, KostError> provision_input(
    provision::windows_sandbox::WindowsSandboxProvisionRequest request) {
  common_request_ir::CommonRequestIR common = shared_part(request);
  common.filesystem = filesystem(request.filesystem);
  return StateAwareInput::create(std::move(common), op::ProvisionWindowsSandbox{});
}

support::Result<StateAwareInput, KostError> provision_input(provision::wslc::WslcProvisionRequest request) {
  common_request_ir::CommonRequestIR common = shared_part(request);
  common.filesystem = filesystem(request.filesystem);
  if (request.network) common.network = common::convert_network(std::move(*request.network));
  op::ProvisionWslc operation;
  if (request.wslc && request.wslc->provision) {
    operation.provision =
        wire::WslcProvisionPhase{std::move(request.wslc->provision->image), std::move(request.wslc->provision->image_tar_path)};
  }
  return StateAwareInput::create(std::move(common), operation);
}

}  // namespace

common_request_ir::CommonRequestIR empty_common_part() {
  common_request_ir::CommonRequestIR common;
  common.contract_version = models::contract_v0_10_0_alpha;
  common.strict_network_schema = true;
  common.default_env_rules = true;
  return common;
}

support::Result<StateAwareInput, KostError> exec_into_input(
    sarn_config_contract::dev::state_aware::exec::ExecRequest request) {
  common_request_ir::CommonRequestIR common = shared_part(request);
  common.process = wire::Process{std::move(request.process.command_line).into_string(), std::move(request.process.cwd),
                                 std::move(request.process.env), request.process.timeout,
                                 request.process.inherit_default_env};
  if (request.network) common.network = common::convert_network(std::move(*request.network));
  if (request.runtime_config) common.runtime_config = wire::RuntimeConfig{std::move(request.runtime_config->network_proxy)};
  return StateAwareInput::create(std::move(common), op::Exec{std::move(request.sandbox_id)});
}

support::Result<StateAwareInput, KostError> provision_into_input(ProvisionRequest request) {
  return std::visit([](auto&& provision) { return provision_input(std::move(provision)); }, std::move(request));
}

}  // namespace kost_common::config_contract_adapters::dev::state_aware
