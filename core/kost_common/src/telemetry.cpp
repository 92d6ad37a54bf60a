#include "kost_common/telemetry.hpp"

namespace kost_common::telemetry {

bool init(const models::TelemetryConfig& config, Logger& logger) {
  if (config.enabled == true) {
    logger.log_line(
        "telemetry: requested but suppressed (consent=not-applicable, policy=not-applicable); SARN consent is "
        "independent of the Windows diagnostic-data setting");
  } else {
    logger.log_line("telemetry: not requested for this run (telemetry.enabled is not true)");
  }
  return false;
}

}  // namespace kost_common::telemetry
