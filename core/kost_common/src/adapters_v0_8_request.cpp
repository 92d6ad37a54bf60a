#include <utility>

#include "kost_common/config_contract_adapters/v0_8/request.hpp"
#include "kost_common/config_contract_adapters/v0_8/sections.hpp"

namespace kost_common::config_contract_adapters::v0_8 {

common_request_ir::CommonRequestIR into_common_request_ir(
    sarn_config_contract::published::v0_8_0_alpha::request::Request request) {
  common_request_ir::CommonRequestIR ir = sections::one_shot_ir(request, models::contract_v0_8_0_alpha);
  // The first family with the directional network form.
  ir.strict_network_schema = true;
  ir.schema = std::move(request.schema);
  ir.comment = std::move(request.comment);
  if (request.network) ir.network = sections::convert_network(std::move(*request.network));
  if (request.process_container) {
    ir.process_container = sections::convert_process_container(std::move(*request.process_container));
  }
  if (request.seatbelt) ir.seatbelt = sections::convert_seatbelt(std::move(*request.seatbelt));
  if (request.runtime_config) ir.runtime_config = wire::RuntimeConfig{std::move(request.runtime_config->network_proxy)};
  return ir;
}

}  // namespace kost_common::config_contract_adapters::v0_8
