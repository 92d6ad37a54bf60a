#include "runner/driver.hpp"
#include "runner/pending_loader.hpp"

namespace runner {

RunServices program_services() {
  RunServices services;
  services.load_one_shot_request = load_request_pending_contracts;
  // No request loads yet, so the engine is never reached; the engine and the
  // telemetry switch are wired here once they exist.
  services.run = [](const kost_common::models::ExecutionRequest&, kost_common::Logger&)
      -> support::Result<kost_common::models::ScriptResponse, kost_common::SarnError> {
    return support::Unexpected(
        kost_common::SarnError(kost_common::SarnErrorCode::BackendUnavailable, "no engine available"));
  };
  return services;
}

}  // namespace runner
