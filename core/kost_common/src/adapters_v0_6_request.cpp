#include <utility>

#include "kost_common/config_contract_adapters/v0_6/request.hpp"
#include "kost_common/config_contract_adapters/v0_7/sections.hpp"
#include "kost_common/config_contract_adapters/v0_8/sections.hpp"

namespace kost_common::config_contract_adapters::v0_6 {

common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_6_0_alpha::request::Request request) {
  // No "$schema", "_comment" or Seatbelt section in this family.
  common_request_ir::CommonRequestIR ir = v0_8::sections::one_shot_ir(request, models::contract_v0_6_0_alpha);
  if (request.network) ir.network = v0_7::sections::convert_network(std::move(*request.network));
  if (request.process_container) {
    ir.process_container = v0_7::sections::convert_process_container(std::move(*request.process_container));
  }
  return ir;
}

}  // namespace kost_common::config_contract_adapters::v0_6
