#pragma once

#include "contract/v0_8_0_alpha/request.hpp"
#include "kost_common/common_request_ir.hpp"
#include "kost_common/config_contract_adapters/dev/common.hpp"

// A read 0.8.0-alpha request in the version-neutral one-shot form.
namespace kost_common::config_contract_adapters::v0_8 {

// Moves every section of the request into the common record, admitting the
// directional network form; checks nothing and cannot fail.
common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_8_0_alpha::request::Request request);

// One egress rule: the family's rule records are those of 0.10.0-alpha, and
// so is their conversion.
using dev::common::convert_network_rule;

}  // namespace kost_common::config_contract_adapters::v0_8
