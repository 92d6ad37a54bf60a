#pragma once

#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/error.hpp"
#include "kost_common/state_aware_input.hpp"
#include "support/result.hpp"

// Lifecycle requests of 0.10.0-alpha as an operation plus the common part
// the operation may carry.
namespace kost_common::config_contract_adapters::dev::state_aware {

support::Result<StateAwareInput, KostError> exec_into_input(
    sarn_config_contract::dev::state_aware::exec::ExecRequest request);

support::Result<StateAwareInput, KostError> provision_into_input(ProvisionRequest request);

}  // namespace kost_common::config_contract_adapters::dev::state_aware
