#pragma once

#include "kost_common/execution_request.hpp"
#include "kost_common/state_aware_operation.hpp"

namespace kost_common::state_aware_request {

// A normalised lifecycle request.
struct SarnRequest {
  models::ExecutionRequest request;
  state_aware_operation::StateAwareOperation operation;
};

}  // namespace kost_common::state_aware_request

namespace kost_common {
using state_aware_request::SarnRequest;
}
