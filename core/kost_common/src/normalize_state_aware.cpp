#include <string_view>
#include <utility>
#include <variant>

#include "kost_common/config_parser.hpp"

namespace kost_common::config_parser {

namespace {

namespace op = state_aware_operation;
using common_request_ir::IrContainment;

// The kind before the first colon of a sandbox id names its back end; any
// other id runs on the default back end.
std::optional<IrContainment> containment_of_sandbox(std::string_view sandbox_id) {
  const auto colon = sandbox_id.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = sandbox_id.substr(0, colon);
  if (kind == "wsb") return IrContainment::windows_sandbox;
  if (kind == "iso") return IrContainment::isolation_session;
  if (kind == "wslc") return IrContainment::wslc;
  return std::nullopt;
}

struct Derived {
  std::optional<IrContainment> containment;
  bool require_command = false;
  bool wslc_exec = false;
  bool provision = false;
};

Derived derive(const op::StateAwareOperation& operation) {
  return std::visit(
      [](const auto& value) -> Derived {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, op::ProvisionIsolationSession>) {
          return {IrContainment::isolation_session, false, false, true};
        } else if constexpr (std::is_same_v<T, op::ProvisionWindowsSandbox>) {
          return {IrContainment::windows_sandbox, false, false, true};
        } else if constexpr (std::is_same_v<T, op::ProvisionWslc>) {
          return {IrContainment::wslc, false, false, true};
        } else {
          const auto containment = containment_of_sandbox(value.sandbox_id);
          constexpr bool exec = std::is_same_v<T, op::Exec>;
          return {containment, exec, exec && containment == IrContainment::wslc, false};
        }
      },
      operation);
}

}  // namespace

support::Result<state_aware_request::SarnRequest, KostError> normalize_state_aware(
    state_aware_input::StateAwareInput input, Logger& logger) {
  const Derived derived = derive(input.operation());
  common_request_ir::CommonRequestIR common = std::move(input.common());
  const bool network_section = common.network.has_value();
  common.containment = derived.containment;

  auto request = normalize_common_request_ir(std::move(common), logger, derived.require_command, derived.wslc_exec);
  if (!request) return std::unexpected(request.error());
  if (!derived.provision && !network_section) {
    request->policy.network_egress.reset();
    request->policy.network_ingress.reset();
  }
  return state_aware_request::SarnRequest{std::move(*request), std::move(input.operation())};
}

}  // namespace kost_common::config_parser
