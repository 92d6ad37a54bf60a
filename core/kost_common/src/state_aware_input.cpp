#include "kost_common/state_aware_input.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace kost_common::state_aware_input {

StateAwareInput::StateAwareInput(common_request_ir::CommonRequestIR common,
                                 state_aware_operation::StateAwareOperation operation)
    : common_(std::move(common)), operation_(std::move(operation)) {}

support::Result<StateAwareInput, KostError> StateAwareInput::create(
    common_request_ir::CommonRequestIR common, state_aware_operation::StateAwareOperation operation) {
  std::vector<std::string_view> offending;
  if (common.phase != common_request_ir::IrPhase::one_shot) offending.push_back("phase");
  if (common.sandbox_id) offending.push_back("sandboxId");
  if (common.containment) offending.push_back("containment");
  if (common.test) offending.push_back("test");
  if (common.windows_sandbox) offending.push_back("windowsSandbox");
  if (common.container_id) offending.push_back("containerId");
  if (common.fallback) offending.push_back("fallback");
  if (common.seatbelt) offending.push_back("seatbelt");
  if (common.process_container) offending.push_back("processContainer");
  if (common.lxc) offending.push_back("lxc");
  if (common.wslc) offending.push_back("wslc");
  if (common.lifecycle) offending.push_back("lifecycle");

  if (!offending.empty()) {
    std::string message = "State-aware common input must not contain operation or one-shot field(s): ";
    for (std::size_t i = 0; i < offending.size(); ++i) {
      if (i > 0) message += ", ";
      message += offending[i];
    }
    return std::unexpected(KostError::config_parse(std::move(message)));
  }
  return StateAwareInput(std::move(common), std::move(operation));
}

}  // namespace kost_common::state_aware_input
