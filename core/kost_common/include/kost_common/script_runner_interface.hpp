#pragma once

#include <optional>

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/script_response.hpp"

namespace kost_common::script_runner {

// What the engine runs a request through. A runner keeps no state of its
// own; the engine owns one for the length of a single run.
class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;

  // A refusal response, or nothing when the runner accepts the request.
  virtual std::optional<models::ScriptResponse> validate_runner(const models::ExecutionRequest& request) = 0;
  // Starts the command, waits for it and reports it; ignores `dry_run`.
  virtual models::ScriptResponse execute(const models::ExecutionRequest& request, Logger& logger) = 0;
  // The response of the run; a dry run only validates.
  virtual models::ScriptResponse run(const models::ExecutionRequest& request, Logger& logger) = 0;
};

}  // namespace kost_common::script_runner

namespace kost_common {
using script_runner::ScriptRunner;
}
