#pragma once

#include <memory>
#include <optional>

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sandbox_process.hpp"
#include "kost_common/script_response.hpp"
#include "support/result.hpp"

namespace kost_common::sandbox_process {

// The started process, or the response telling why nothing was started.
using SpawnOutcome = support::Result<std::unique_ptr<SandboxProcess>, models::ScriptResponse>;

// What a back end offers the generic Runner.
class SandboxBackend {
 public:
  virtual ~SandboxBackend() = default;

  // `inherit_stdio`: the child shares the runner's standard streams;
  // otherwise it gets pipes.
  virtual SpawnOutcome spawn(const models::ExecutionRequest& request, Logger& logger, bool inherit_stdio) = 0;
  // A refusal response, or nothing when the request is acceptable.
  virtual std::optional<models::ScriptResponse> validate(const models::ExecutionRequest& request) = 0;
};

}  // namespace kost_common::sandbox_process
