#include <utility>

#include "kost_common/config_contract_adapters/dev/sections.hpp"
#include "kost_common/config_contract_adapters/v0_7/sections.hpp"
#include "kost_common/config_contract_adapters/v0_8/sections.hpp"

namespace kost_common::config_contract_adapters::v0_7::sections {

wire::ProcessContainer convert_process_container(contract::request::ProcessContainer in) {
  wire::ProcessContainer out;
  out.leastPrivilege = in.least_privilege;
  out.capabilities = std::move(in.capabilities);
  if (in.ui) out.ui = dev::sections::convert_process_container_ui(std::move(*in.ui));
  return out;
}

wire::Network convert_network(contract::network::Network in) { return v0_8::sections::convert_host_list_network(in); }

}  // namespace kost_common::config_contract_adapters::v0_7::sections
