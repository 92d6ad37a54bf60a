#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kost_common/error.hpp"
#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/state_aware_input.hpp"
#include "kost_common/state_aware_request.hpp"
#include "support/result.hpp"

// The gate between the contract families and the back ends: checks what no
// single contract version decides, applies the defaults and builds the
// request every back end reads.
namespace kost_common::config_parser {

// Request loading passes require_command true and wslc_exec false; the
// lifecycle normaliser derives both from the operation. Failures are
// ConfigParse errors; some are also written to `logger` first.
support::Result<models::ExecutionRequest, KostError> normalize_common_request_ir(common_request_ir::CommonRequestIR ir,
                                                                                 Logger& logger, bool require_command,
                                                                                 bool wslc_exec);

// Normalises the common part of a lifecycle request with the back end its
// operation names.
support::Result<state_aware_request::SarnRequest, KostError> normalize_state_aware(
    state_aware_input::StateAwareInput input, Logger& logger);

// Refuses blank paths and paths holding a NUL byte or a double quote.
support::Result<void, KostError> validate_paths(const std::vector<std::string>& paths);

// Drops a path from a list when a more restrictive list names it too, and
// warns about paths that do not exist on this host. Everything is logged.
void normalize_filesystem_paths(models::ContainerPolicy& policy, Logger& logger);

// The capture file must be an absolute path in an existing directory and not
// itself a directory. Failures are logged, then returned.
support::Result<void, KostError> validate_capture_denials_output_path(std::string_view path, Logger& logger);

}  // namespace kost_common::config_parser
