#include <utility>

#include "kost_common/config_contract_adapters/dev/one_shot.hpp"
#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/config_contract_adapters/dev/state_aware.hpp"

namespace kost_common::config_contract_adapters::dev {

support::Result<AdaptedRequest, KostError> adapt_request(ContractRequest request) {
  return adapt_contract_request(std::move(request), models::contract_v0_10_0_alpha, one_shot::into_common_request_ir,
                                state_aware::provision_into_input, state_aware::exec_into_input);
}

}  // namespace kost_common::config_contract_adapters::dev
