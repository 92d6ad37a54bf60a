#include "kost_common/config_contract_adapters/dev/lifecycle_inputs.hpp"

namespace kost_common::config_contract_adapters::dev::lifecycle_inputs {

common_request_ir::CommonRequestIR empty_common_part(models::ContractVersion version) {
  common_request_ir::CommonRequestIR common;
  common.contract_version = version;
  common.strict_network_schema = true;
  common.default_env_rules = true;
  return common;
}

wire::Network isolation_session_network() {
  wire::Network network;
  network.egress = wire::NetworkEgress{models::NetworkAction::allow, std::nullopt, std::nullopt};
  network.ingress = wire::NetworkIngress{models::NetworkAction::allow, models::NetworkAction::allow};
  return network;
}

}  // namespace kost_common::config_contract_adapters::dev::lifecycle_inputs
