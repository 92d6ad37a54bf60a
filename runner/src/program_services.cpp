#include "kost_common/telemetry.hpp"
#include "runner/driver.hpp"
#include "runner/engine.hpp"
#include "runner/pending_loader.hpp"

namespace runner {

RunServices program_services() {
  RunServices services;
  services.load_one_shot_request = load_request_pending_contracts;
  services.run = [](const kost_common::models::ExecutionRequest& request, kost_common::Logger& logger) {
    return sarn_engine::run::run(request, logger);
  };
  services.telemetry_init = kost_common::telemetry::init;
  return services;
}

}  // namespace runner
