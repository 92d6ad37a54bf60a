#pragma once

#include <utility>

#include "contract/dev/state_aware/exec.hpp"
#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/dev/state_aware/provision/wslc.hpp"
#include "kost_common/common_request_ir.hpp"
#include "kost_common/config_contract_adapters/dev/common.hpp"
#include "kost_common/config_contract_adapters/dev/sections.hpp"
#include "kost_common/error.hpp"
#include "kost_common/model_enums.hpp"
#include "kost_common/state_aware_input.hpp"
#include "kost_common/state_aware_operation.hpp"
#include "support/result.hpp"

// The lifecycle requests that 0.10.0-alpha shares with 0.9.0-alpha (the same
// records under another version) as an operation plus the common part the
// operation may carry. `version` is the family's own.
namespace kost_common::config_contract_adapters::dev::lifecycle_inputs {

// No section present, the fixed values of the lifecycle families set.
common_request_ir::CommonRequestIR empty_common_part(models::ContractVersion version);

// The isolation session's network is fixed: everything open, nothing else.
wire::Network isolation_session_network();

// `$schema`, `_comment` and `telemetry`: what every lifecycle request keeps.
template <class Request>
common_request_ir::CommonRequestIR shared_part(Request& request, models::ContractVersion version) {
  common_request_ir::CommonRequestIR common = empty_common_part(version);
  common.schema = std::move(request.schema);
  common.comment = std::move(request.comment);
  if (request.telemetry) common.telemetry = wire::Telemetry{request.telemetry->enabled};
  return common;
}

// Start, stop and deprovision carry only the shared values; their id goes
// into the operation.
template <class Operation, class Request>
support::Result<StateAwareInput, KostError> id_only_input(Request request, models::ContractVersion version) {
  common_request_ir::CommonRequestIR common = shared_part(request, version);
  return StateAwareInput::create(std::move(common), Operation{std::move(request.sandbox_id)});
}

template <class VersionMarker>
support::Result<StateAwareInput, KostError> exec_input(
    sarn_config_contract::dev::state_aware::exec::BasicExecRequest<VersionMarker> request,
    models::ContractVersion version) {
  common_request_ir::CommonRequestIR common = shared_part(request, version);
  common.process = sections::convert_process(std::move(request.process));
  if (request.network) common.network = common::convert_network(std::move(*request.network));
  if (request.runtime_config)
    common.runtime_config = wire::RuntimeConfig{std::move(request.runtime_config->network_proxy)};
  return StateAwareInput::create(std::move(common), state_aware_operation::Exec{std::move(request.sandbox_id)});
}

// The request's own network section can only say "allow" everywhere; the
// common part gets the fixed open network in its place.
template <class VersionMarker>
support::Result<StateAwareInput, KostError> isolation_session_input(
    sarn_config_contract::dev::state_aware::provision::isolation_session::BasicIsolationSessionProvisionRequest<
        VersionMarker>
        request,
    models::ContractVersion version) {
  common_request_ir::CommonRequestIR common = shared_part(request, version);
  common.network = isolation_session_network();
  state_aware_operation::ProvisionIsolationSession operation;
  if (request.isolation_session && request.isolation_session->provision) {
    operation.provision =
        state_aware_operation::IsolationSessionProvision{std::move(request.isolation_session->provision->app_id)};
  }
  return StateAwareInput::create(std::move(common), std::move(operation));
}

template <class VersionMarker>
support::Result<StateAwareInput, KostError> wslc_provision_input(
    sarn_config_contract::dev::state_aware::provision::wslc::BasicWslcProvisionRequest<VersionMarker> request,
    models::ContractVersion version) {
  common_request_ir::CommonRequestIR common = shared_part(request, version);
  if (request.filesystem) common.filesystem = sections::convert_filesystem(std::move(*request.filesystem));
  if (request.network) common.network = common::convert_network(std::move(*request.network));
  state_aware_operation::ProvisionWslc operation;
  if (request.wslc && request.wslc->provision) {
    operation.provision = wire::WslcProvisionPhase{std::move(request.wslc->provision->image),
                                                   std::move(request.wslc->provision->image_tar_path)};
  }
  return StateAwareInput::create(std::move(common), std::move(operation));
}

}  // namespace kost_common::config_contract_adapters::dev::lifecycle_inputs
