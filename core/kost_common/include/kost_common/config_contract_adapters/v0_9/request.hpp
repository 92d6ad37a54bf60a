#pragma once

#include <memory>
#include <variant>

#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "contract/v0_9_0_alpha/state_aware/deprovision.hpp"
#include "contract/v0_9_0_alpha/state_aware/exec.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/isolation_session.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/wslc.hpp"
#include "contract/v0_9_0_alpha/state_aware/start.hpp"
#include "contract/v0_9_0_alpha/state_aware/stop.hpp"
#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/error.hpp"
#include "support/result.hpp"

// A read 0.9.0-alpha request on its way to the version-neutral forms.
namespace kost_common::config_contract_adapters::v0_9 {

namespace contract = sarn_config_contract::published::v0_9_0_alpha;

// The provision request of the probed containment.
using ProvisionRequest =
    std::variant<contract::state_aware::provision::isolation_session::IsolationSessionProvisionRequest,
                 contract::state_aware::provision::wslc::WslcProvisionRequest>;

// OneShot, Provision, Start, Exec, Stop, Deprovision. The one-shot request
// is large, so it is held by owning pointer.
using ContractRequest =
    std::variant<std::unique_ptr<contract::one_shot::Request>, ProvisionRequest,
                 contract::state_aware::start::StartRequest, contract::state_aware::exec::ExecRequest,
                 contract::state_aware::stop::StopRequest, contract::state_aware::deprovision::DeprovisionRequest>;

// OneShot (a CommonRequestIR) or StateAware (a StateAwareInput), as for
// every family.
using dev::AdaptedRequest;

// Consumes the request. Fails only where StateAwareInput::create does, with
// its error unchanged.
support::Result<AdaptedRequest, KostError> adapt_request(ContractRequest request);

}  // namespace kost_common::config_contract_adapters::v0_9
