#include <utility>

#include "kost_common/config_contract_adapters/v0_9/one_shot.hpp"
#include "kost_common/config_contract_adapters/v0_9/request.hpp"
#include "kost_common/config_contract_adapters/v0_9/state_aware.hpp"

namespace kost_common::config_contract_adapters::v0_9 {

support::Result<AdaptedRequest, KostError> adapt_request(ContractRequest request) {
  return dev::adapt_contract_request(std::move(request), models::contract_v0_9_0_alpha,
                                     one_shot::into_common_request_ir, state_aware::provision_into_input,
                                     state_aware::exec_into_input);
}

}  // namespace kost_common::config_contract_adapters::v0_9
