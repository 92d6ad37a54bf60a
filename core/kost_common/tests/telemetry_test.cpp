#include "kost_common/telemetry.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TelemetryInit, WritesOneLineAndNeverInstalls) {
  struct Case {
    std::optional<bool> enabled;
    const char* line;
  };
  const Case cases[] = {
      {true,
       "telemetry: requested but suppressed (consent=not-applicable, policy=not-applicable); SARN consent is "
       "independent of the Windows diagnostic-data setting\n"},
      {false, "telemetry: not requested for this run (telemetry.enabled is not true)\n"},
      {std::nullopt, "telemetry: not requested for this run (telemetry.enabled is not true)\n"},
  };
  for (const Case& c : cases) {
    kost_common::Logger logger;
    kost_common::models::TelemetryConfig config;
    config.enabled = c.enabled;
    EXPECT_FALSE(kost_common::telemetry::init(config, logger));
    EXPECT_EQ(logger.captured(), c.line);
  }
}

}  // namespace
