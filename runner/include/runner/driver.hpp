#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "kost_common/error.hpp"
#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sarn_error.hpp"
#include "kost_common/script_response.hpp"
#include "support/posix/text_output.hpp"
#include "support/result.hpp"

namespace runner {

// Where the program's own output goes; the real entry point passes the
// process's standard output and standard error.
struct Console {
  support::posix::TextOutput& out;
  support::posix::TextOutput& err;
};

// The pieces the driver hands a run to. Kept injectable so the driver can be
// exercised with prepared requests and responses.
struct RunServices {
  // Decodes and loads the request; logs its own failure line.
  std::function<support::Result<kost_common::models::ExecutionRequest, kost_common::KostError>(
      std::string_view source, kost_common::Logger& logger, bool is_base64)>
      load_one_shot_request;
  // Runs the request to its response.
  std::function<support::Result<kost_common::models::ScriptResponse, kost_common::SarnError>(
      const kost_common::models::ExecutionRequest& request, kost_common::Logger& logger)>
      run;
  // Telemetry switch for requests with a telemetry section; returns whether
  // telemetry was installed. May be empty.
  std::function<bool(const kost_common::models::TelemetryConfig& config, kost_common::Logger& logger)> telemetry_init;
};

// The services the cagerun program runs with.
RunServices program_services();

// The whole program: parses `args` (without the program name), loads and runs
// the request, and returns the process exit status.
int run_main(std::span<const std::string> args, Console console, const RunServices& services);

// Runs a loaded request and reports its outcome; returns the exit status
// (the response's exit code, which the system takes modulo 256).
int run_seatbelt(kost_common::models::ExecutionRequest request, kost_common::Logger& logger, Console console,
                 const RunServices& services);

}  // namespace runner
