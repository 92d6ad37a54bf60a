#include <utility>
#include <variant>

#include "kost_common/config_contract_adapters/dev/lifecycle_inputs.hpp"
#include "kost_common/config_contract_adapters/v0_9/state_aware.hpp"

namespace kost_common::config_contract_adapters::v0_9::state_aware {
namespace {

namespace provision = contract::state_aware::provision;
constexpr models::ContractVersion kVersion = models::contract_v0_9_0_alpha;

support::Result<StateAwareInput, KostError> provision_input(
    provision::isolation_session::IsolationSessionProvisionRequest request) {
  return dev::lifecycle_inputs::isolation_session_input(std::move(request), kVersion);
}

support::Result<StateAwareInput, KostError> provision_input(provision::wslc::WslcProvisionRequest request) {
  return dev::lifecycle_inputs::wslc_provision_input(std::move(request), kVersion);
}

}  // namespace

support::Result<StateAwareInput, KostError> exec_into_input(contract::state_aware::exec::ExecRequest request) {
  return dev::lifecycle_inputs::exec_input(std::move(request), kVersion);
}

support::Result<StateAwareInput, KostError> provision_into_input(ProvisionRequest request) {
  return std::visit([](auto&& provision) { return provision_input(std::move(provision)); }, std::move(request));
}

}  // namespace kost_common::config_contract_adapters::v0_9::state_aware
