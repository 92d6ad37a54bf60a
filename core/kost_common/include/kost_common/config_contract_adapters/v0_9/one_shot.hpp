#pragma once

#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "kost_common/common_request_ir.hpp"

namespace kost_common::config_contract_adapters::v0_9::one_shot {

// Moves every section of a read one-shot request into the common record,
// checking nothing; cannot fail.
common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_9_0_alpha::one_shot::Request request);

}  // namespace kost_common::config_contract_adapters::v0_9::one_shot
