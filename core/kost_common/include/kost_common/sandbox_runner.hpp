#pragma once

#include <concepts>
#include <optional>
#include <utility>

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sandbox_backend.hpp"
#include "kost_common/script_response.hpp"
#include "kost_common/script_runner_interface.hpp"
#include "kost_common/validator.hpp"

namespace kost_common::sandbox_process {

// Waits for a spawned process and folds its outcome into a response; a
// spawn refusal passes through unchanged. The process is released last.
models::ScriptResponse wait_for_child(const models::ExecutionRequest& request, SpawnOutcome outcome);

// The back-end-neutral ScriptRunner over one back end, bound at compile time.
template <class Backend>
  requires std::derived_from<Backend, SandboxBackend>
class Runner final : public script_runner::ScriptRunner {
 public:
  Runner() = default;
  explicit Runner(Backend backend) : backend_(std::move(backend)) {}

  std::optional<models::ScriptResponse> validate_runner(const models::ExecutionRequest& request) override {
    return backend_.validate(request);
  }

  models::ScriptResponse execute(const models::ExecutionRequest& request, Logger& logger) override {
    return wait_for_child(request, backend_.spawn(request, logger, true));
  }

  // A dry run starts nothing: the common checks, then the back end's.
  models::ScriptResponse run(const models::ExecutionRequest& request, Logger& logger) override {
    if (!request.dry_run) return execute(request, logger);
    if (auto refusal = validator::validate_common(request)) return std::move(*refusal);
    if (auto refusal = backend_.validate(request)) return std::move(*refusal);
    return models::ScriptResponse{};
  }

  Backend& backend() { return backend_; }

 private:
  Backend backend_;
};

}  // namespace kost_common::sandbox_process
