#include <memory>
#include <string>
#include <utility>

#include "kost_common/sandbox_runner.hpp"

namespace kost_common::sandbox_process {

models::ScriptResponse wait_for_child(const models::ExecutionRequest& request, SpawnOutcome outcome) {
  if (!outcome) return std::move(outcome.error());
  std::unique_ptr<SandboxProcess> process = std::move(*outcome);

  models::ScriptResponse response;
  auto waited = process->wait();
  if (waited) {
    response.exit_code = *waited;
    response.status = *waited != 0 ? models::kStatusNonZeroExit : models::kStatusNormal;
  } else if (waited.error().is_timeout()) {
    // The error's own text is not shown; the request's time-out is.
    response.error = "script timed out after " + std::to_string(request.timeout_ms) + "ms";
    response.exit_code = -1;
    response.status = models::kStatusTimedOut;
  } else {
    response = models::ScriptResponse::error_only("wait failed: " + waited.error().display());
  }
  response.output_metadata = process->output_metadata();
  process.reset();
  return response;
}

}  // namespace kost_common::sandbox_process
