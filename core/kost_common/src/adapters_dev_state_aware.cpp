#include <utility>

#include "kost_common/config_contract_adapters/dev/lifecycle_inputs.hpp"
#include "kost_common/config_contract_adapters/dev/state_aware.hpp"

namespace kost_common::config_contract_adapters::dev::state_aware {
namespace {

namespace provision = sarn_config_contract::dev::state_aware::provision;
constexpr models::ContractVersion kVersion = models::contract_v0_10_0_alpha;

support::Result<StateAwareInput, KostError> provision_input(
    provision::isolation_session::IsolationSessionProvisionRequest request) {
  return lifecycle_inputs::isolation_session_input(std::move(request), kVersion);
}

support::Result<StateAwareInput, KostError> provision_input(
    provision::windows_sandbox::WindowsSandboxProvisionRequest request) {
  common_request_ir::CommonRequestIR common = lifecycle_inputs::shared_part(request, kVersion);
  if (request.filesystem) common.filesystem = sections::convert_filesystem(std::move(*request.filesystem));
  return StateAwareInput::create(std::move(common), state_aware_operation::ProvisionWindowsSandbox{});
}

support::Result<StateAwareInput, KostError> provision_input(provision::wslc::WslcProvisionRequest request) {
  return lifecycle_inputs::wslc_provision_input(std::move(request), kVersion);
}

}  // namespace

support::Result<StateAwareInput, KostError> exec_into_input(
    sarn_config_contract::dev::state_aware::exec::ExecRequest request) {
  return lifecycle_inputs::exec_input(std::move(request), kVersion);
}

support::Result<StateAwareInput, KostError> provision_into_input(ProvisionRequest request) {
  return std::visit([](auto&& provision) { return provision_input(std::move(provision)); }, std::move(request));
}

}  // namespace kost_common::config_contract_adapters::dev::state_aware
