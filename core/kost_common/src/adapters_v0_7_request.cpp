#include <utility>

#include "kost_common/config_contract_adapters/v0_7/request.hpp"
#include "kost_common/config_contract_adapters/v0_7/sections.hpp"
#include "kost_common/config_contract_adapters/v0_8/sections.hpp"

namespace kost_common::config_contract_adapters::v0_7 {

common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_7_0_alpha::request::Request request) {
  common_request_ir::CommonRequestIR ir = v0_8::sections::one_shot_ir(request, models::contract_v0_7_0_alpha);
  ir.schema = std::move(request.schema);
  ir.comment = std::move(request.comment);
  if (request.network) ir.network = sections::convert_network(std::move(*request.network));
  if (request.process_container) {
    ir.process_container = sections::convert_process_container(std::move(*request.process_container));
  }
  if (request.seatbelt) ir.seatbelt = v0_8::sections::convert_seatbelt(std::move(*request.seatbelt));
  return ir;
}

}  // namespace kost_common::config_contract_adapters::v0_7
