#pragma once

#include "kost_common/logger.hpp"
#include "kost_common/script_response.hpp"
#include "support/posix/text_output.hpp"

namespace kost_common::script_runner {

// Writes the dry-run verdict through the logger, then the whole capture
// buffer to `out`. Returns the status the process ends with: the response's
// exit code.
int handle_dry_run_exit(const models::ScriptResponse& response, Logger& logger, support::posix::TextOutput& out);

// For a failed run (exit code not 0, error text not empty) writes
// {"error":{"code":"backend_error","extended_error":...,"message":...}} and a
// line feed to `err`; "extended_error" only when it is not empty.
void emit_backend_error_envelope(const models::ScriptResponse& response, support::posix::TextOutput& err);

}  // namespace kost_common::script_runner
