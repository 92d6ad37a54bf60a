#pragma once

#include <memory>
#include <utility>
#include <variant>

#include "contract/dev/one_shot.hpp"
#include "contract/dev/state_aware/deprovision.hpp"
#include "contract/dev/state_aware/exec.hpp"
#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/dev/state_aware/provision/windows_sandbox.hpp"
#include "contract/dev/state_aware/provision/wslc.hpp"
#include "contract/dev/state_aware/start.hpp"
#include "contract/dev/state_aware/stop.hpp"
#include "kost_common/common_request_ir.hpp"
#include "kost_common/config_contract_adapters/dev/lifecycle_inputs.hpp"
#include "kost_common/error.hpp"
#include "kost_common/model_enums.hpp"
#include "kost_common/state_aware_input.hpp"
#include "kost_common/state_aware_operation.hpp"
#include "support/result.hpp"

// A read 0.10.0-alpha request on its way to the version-neutral forms.
namespace kost_common::config_contract_adapters::dev {

namespace contract = sarn_config_contract::dev;

// The provision request of the probed containment.
using ProvisionRequest =
    std::variant<contract::state_aware::provision::isolation_session::IsolationSessionProvisionRequest,
                 contract::state_aware::provision::windows_sandbox::WindowsSandboxProvisionRequest,
                 contract::state_aware::provision::wslc::WslcProvisionRequest>;

// OneShot, Provision, Start, Exec, Stop, Deprovision. The one-shot request
// is large, so it is held by owning pointer.
using ContractRequest =
    std::variant<std::unique_ptr<contract::one_shot::Request>, ProvisionRequest,
                 contract::state_aware::start::StartRequest, contract::state_aware::exec::ExecRequest,
                 contract::state_aware::stop::StopRequest, contract::state_aware::deprovision::DeprovisionRequest>;

// OneShot (a CommonRequestIR) or StateAware (a StateAwareInput).
using AdaptedRequest = std::variant<common_request_ir::CommonRequestIR, state_aware_input::StateAwareInput>;

// The dispatch of every family with lifecycle requests, whose ContractRequest
// lists OneShot, Provision, Start, Exec, Stop and Deprovision in this order:
// the one-shot, provision and exec requests through the family's own
// adapters, the three id-only requests through the shared lifecycle inputs
// under the family's version. Consumes the request.
template <class Request, class OneShotAdapter, class ProvisionAdapter, class ExecAdapter>
support::Result<AdaptedRequest, KostError> adapt_contract_request(Request request, models::ContractVersion version,
                                                                  OneShotAdapter one_shot, ProvisionAdapter provision,
                                                                  ExecAdapter exec) {
  namespace op = state_aware_operation;
  if (request.index() == 0) {
    // The request's storage is released once its contents have moved.
    auto owned = std::get<0>(std::move(request));
    return AdaptedRequest(one_shot(std::move(*owned)));
  }
  auto input = [&]() -> support::Result<StateAwareInput, KostError> {
    switch (request.index()) {
      case 1:
        return provision(std::get<1>(std::move(request)));
      case 2:
        return lifecycle_inputs::id_only_input<op::Start>(std::get<2>(std::move(request)), version);
      case 3:
        return exec(std::get<3>(std::move(request)));
      case 4:
        return lifecycle_inputs::id_only_input<op::Stop>(std::get<4>(std::move(request)), version);
      default:
        break;
    }
    return lifecycle_inputs::id_only_input<op::Deprovision>(std::get<5>(std::move(request)), version);
  }();
  if (!input) return std::unexpected(std::move(input.error()));
  return AdaptedRequest(std::move(*input));
}

// Consumes the request. Fails only where StateAwareInput::create does, with
// its error unchanged.
support::Result<AdaptedRequest, KostError> adapt_request(ContractRequest request);

}  // namespace kost_common::config_contract_adapters::dev
