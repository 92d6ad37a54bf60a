#pragma once

#include "contract/v0_6_0_alpha/request.hpp"
#include "kost_common/common_request_ir.hpp"

// A read 0.6.0-alpha request in the version-neutral one-shot form.
namespace kost_common::config_contract_adapters::v0_6 {

// Moves every section of the request into the common record; checks nothing
// and cannot fail.
common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_6_0_alpha::request::Request request);

}  // namespace kost_common::config_contract_adapters::v0_6
