#include "kost_common/config_contract_adapters/dev/sections.hpp"
#include "kost_common/config_contract_adapters/v0_9/one_shot.hpp"

namespace kost_common::config_contract_adapters::v0_9::one_shot {

common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_9_0_alpha::one_shot::Request request) {
  // This family has no experimental sections (test, windowsSandbox,
  // hyperlight); their slots stay absent.
  return dev::sections::shared_one_shot_ir(request, models::contract_v0_9_0_alpha);
}

}  // namespace kost_common::config_contract_adapters::v0_9::one_shot
