#include <type_traits>
#include <utility>

#include "kost_common/config_contract_adapters/dev/one_shot.hpp"
#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/config_contract_adapters/dev/state_aware.hpp"

namespace kost_common::config_contract_adapters::dev {
namespace {

namespace op = state_aware_operation;
namespace lifecycle = contract::state_aware;

// Start, stop and deprovision carry only the shared values and their id.
template <class Request, class Operation>
support::Result<AdaptedRequest, KostError> id_only(Request request) {
  common_request_ir::CommonRequestIR common = state_aware::empty_common_part();
  common.schema = std::move(request.schema);
  common.comment = std::move(request.comment);
  if (request.telemetry) common.telemetry = wire::Telemetry{request.telemetry->enabled};
  auto input = StateAwareInput::create(std::move(common), Operation{std::move(request.sandbox_id)});
  if (!input) return std::unexpected(std::move(input.error()));
  return AdaptedRequest(std::move(*input));
}

support::Result<AdaptedRequest, KostError> lifted(support::Result<StateAwareInput, KostError> input) {
  if (!input) return std::unexpected(std::move(input.error()));
  return AdaptedRequest(std::move(*input));
}

}  // namespace

support::Result<AdaptedRequest, KostError> adapt_request(ContractRequest request) {
  return std::visit(
      [](auto&& held) -> support::Result<AdaptedRequest, KostError> {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::unique_ptr<contract::one_shot::Request>>) {
          // The request's storage is released once its contents have moved.
          std::unique_ptr<contract::one_shot::Request> owned = std::move(held);
          return AdaptedRequest(one_shot::into_common_request_ir(std::move(*owned)));
        } else if constexpr (std::is_same_v<Held, ProvisionRequest>) {
          return lifted(state_aware::provision_into_input(std::move(held)));
        } else if constexpr (std::is_same_v<Held, lifecycle::exec::ExecRequest>) {
          return lifted(state_aware::exec_into_input(std::move(held)));
        } else if constexpr (std::is_same_v<Held, lifecycle::start::StartRequest>) {
          return id_only<Held, op::Start>(std::move(held));
        } else if constexpr (std::is_same_v<Held, lifecycle::stop::StopRequest>) {
          return id_only<Held, op::Stop>(std::move(held));
        } else {
          return id_only<Held, op::Deprovision>(std::move(held));
        }
      },
      std::move(request));
}

}  // namespace kost_common::config_contract_adapters::dev
