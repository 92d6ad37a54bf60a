#pragma once

#include "contract/dev/one_shot.hpp"
#include "kost_common/common_request_ir.hpp"

namespace kost_common::config_contract_adapters::dev::one_shot {

// Moves every section of a read one-shot request into the common record,
// checking nothing; cannot fail.
common_request_ir::CommonRequestIR into_common_request_ir(sarn_config_contract::dev::one_shot::Request request);

}  // namespace kost_common::config_contract_adapters::dev::one_shot
