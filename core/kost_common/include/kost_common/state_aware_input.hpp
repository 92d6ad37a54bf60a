#pragma once

#include "kost_common/common_request_ir.hpp"
#include "kost_common/error.hpp"
#include "kost_common/state_aware_operation.hpp"
#include "support/result.hpp"

namespace kost_common::state_aware_input {

// A lifecycle operation with the common part of its request. The common part
// holds none of the fields that belong to the operation or only to one-shot
// requests; `create` makes sure of it.
class StateAwareInput {
 public:
  // Named `create` because `new` is a C++ keyword. Fails with a ConfigParse
  // error naming every offending field.
  static support::Result<StateAwareInput, KostError> create(common_request_ir::CommonRequestIR common,
                                                            state_aware_operation::StateAwareOperation operation);

  const common_request_ir::CommonRequestIR& common() const { return common_; }
  const state_aware_operation::StateAwareOperation& operation() const { return operation_; }
  common_request_ir::CommonRequestIR& common() { return common_; }
  state_aware_operation::StateAwareOperation& operation() { return operation_; }

 private:
  StateAwareInput(common_request_ir::CommonRequestIR common, state_aware_operation::StateAwareOperation operation);

  common_request_ir::CommonRequestIR common_;
  state_aware_operation::StateAwareOperation operation_;
};

}  // namespace kost_common::state_aware_input

namespace kost_common {
using state_aware_input::StateAwareInput;
}
