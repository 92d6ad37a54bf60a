#pragma once

#include <string_view>

#include "kost_common/error.hpp"
#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "support/result.hpp"

namespace runner {

// Stand-in for request loading until the contract readers are wired in: it
// decodes the input and then refuses every request as of an unregistered
// version. Failures are logged once, as the real loader logs them.
support::Result<kost_common::models::ExecutionRequest, kost_common::KostError> load_request_pending_contracts(
    std::string_view source, kost_common::Logger& logger, bool is_base64);

}  // namespace runner
