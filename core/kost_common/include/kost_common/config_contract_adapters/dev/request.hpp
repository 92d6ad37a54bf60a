#pragma once

#include <memory>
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
#include "kost_common/error.hpp"
#include "kost_common/state_aware_input.hpp"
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

// Consumes the request. Fails only where StateAwareInput::create does, with
// its error unchanged.
support::Result<AdaptedRequest, KostError> adapt_request(ContractRequest request);

}  // namespace kost_common::config_contract_adapters::dev
