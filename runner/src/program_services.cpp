#include "kost_common/request_loading.hpp"
#include "kost_common/telemetry.hpp"
#include "runner/driver.hpp"
#include "runner/engine.hpp"

namespace runner {

RunServices program_services() {
  RunServices services;
  services.load_one_shot_request = kost_common::config_parser::load_one_shot_request;
  services.run = [](const kost_common::models::ExecutionRequest& request, kost_common::Logger& logger) {
    return sarn_engine::run::run(request, logger);
  };
  services.telemetry_init = kost_common::telemetry::init;
  return services;
}

}  // namespace runner
