#pragma once

#include <functional>
#include <memory>

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sarn_error.hpp"
#include "kost_common/script_response.hpp"
#include "kost_common/script_runner_interface.hpp"
#include "support/result.hpp"

// Between the entry point and the back end: the policy-hash audit line, the
// runner of the request's back end, and the run itself.
namespace sarn_engine::run {

using kost_common::ExecutionRequest;
using kost_common::Logger;
using kost_common::SarnError;
using kost_common::ScriptResponse;
using kost_common::ScriptRunner;

using ResolvedRunner = support::Result<std::unique_ptr<ScriptRunner>, SarnError>;

// Makes the Seatbelt runner; null when this build has no Seatbelt back end.
using RunnerFactory = std::function<std::unique_ptr<ScriptRunner>()>;

// The Seatbelt runner of this build.
RunnerFactory seatbelt_runner_factory();

// The "sarn.PolicyHash" audit line; nothing (not even the hash) without a
// log file.
void log_policy_hash(const ExecutionRequest& request, Logger& logger);

// Writes the policy-hash line first, whatever the back end, then gives the
// runner of the request's back end; only Seatbelt exists on this platform.
ResolvedRunner resolve_runner(const ExecutionRequest& request, Logger& logger, const RunnerFactory& seatbelt);
ResolvedRunner resolve_runner(const ExecutionRequest& request, Logger& logger);

// The runner's response, or the refusal of resolve_runner. The runner lives
// only for this call.
support::Result<ScriptResponse, SarnError> run(const ExecutionRequest& request, Logger& logger,
                                               const RunnerFactory& seatbelt);
support::Result<ScriptResponse, SarnError> run(const ExecutionRequest& request, Logger& logger);

}  // namespace sarn_engine::run
