#pragma once

#include "kost_common/config_contract_adapters/dev/common.hpp"

// Network sections of 0.9.0-alpha in the version-neutral wire form. The
// family's network records are those of 0.10.0-alpha, and so is their
// conversion.
namespace kost_common::config_contract_adapters::v0_9::common {

using dev::common::convert_network;

}  // namespace kost_common::config_contract_adapters::v0_9::common
