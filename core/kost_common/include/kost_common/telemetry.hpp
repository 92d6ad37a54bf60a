#pragma once

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"

namespace kost_common::telemetry {

// Telemetry stays off: writes one line saying so and returns whether
// telemetry was installed, which is never.
bool init(const models::TelemetryConfig& config, Logger& logger);

}  // namespace kost_common::telemetry
