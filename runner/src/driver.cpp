#include "runner/driver.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "kost_common/script_runner.hpp"
#include "runner/cli.hpp"
#include "support/posix/termination_signals.hpp"
#include "support/text/escape.hpp"
#include "support/text/os_error.hpp"

namespace runner {
namespace {

using support::text::escape_control_characters;

constexpr int kStatusFailure = 1;

std::string exit_code_line(std::int32_t code) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(code));
  return "Exit code: " + std::to_string(code) + " (0x" + hex + ")\n";
}

}  // namespace

int run_main(std::span<const std::string> args, Console console, const RunServices& services) {
  auto parsed = parse_cli(args);
  if (auto* help = std::get_if<CliHelp>(&parsed)) {
    console.out.write(help->text);
    return 0;
  }
  if (auto* usage = std::get_if<CliUsageError>(&parsed)) {
    console.err.write(usage->text);
    return 2;
  }
  const Cli& cli = std::get<Cli>(parsed);

  const auto source = choose_request_source(cli);
  if (!source) {
    console.err.write("Error: No config provided. Use a positional path, --config, or --config-base64\n");
    return kStatusFailure;
  }

  kost_common::Logger logger(!cli.debug, console.out);
  if (cli.log_file) {
    if (auto opened = logger.enable_file_sink(*cli.log_file); !opened) {
      console.err.write("Warning: could not open log file '" + *cli.log_file +
                        "': " + support::text::os_error_text(opened.error().value()) + "\n");
    }
  }

  auto loaded = services.load_one_shot_request(source->text, logger, source->is_base64);
  if (!loaded) {
    console.err.write("Request error\n" + logger.captured());
    return kStatusFailure;
  }
  kost_common::models::ExecutionRequest request = std::move(*loaded);
  request.experimental = cli.experimental;
  request.allow_testing_features = cli.allow_testing_features;
  request.dry_run = cli.dry_run;

  logger.write_str("Script code length: " + std::to_string(request.script.size()) + "\n");
  // Request values are echoed escaped, so that none can plant a line of its own.
  logger.write_str("Working directory: " + escape_control_characters(request.working_directory) + "\n");
  logger.write_str("Script timeout: " + std::to_string(request.timeout_ms) + "\n");
  logger.write_str("Container name: " + escape_control_characters(request.container_name) + "\n");

  return run_seatbelt(std::move(request), logger, console, services);
}

int run_seatbelt(kost_common::models::ExecutionRequest request, kost_common::Logger& logger, Console console,
                 const RunServices& services) {
  if (request.telemetry && services.telemetry_init) services.telemetry_init(*request.telemetry, logger);

  const auto started = std::chrono::steady_clock::now();
  // A termination signal during the run ends the command as a time-out does
  // and lets the run clean up; the runner then ends for the signal.
  std::optional<support::posix::termination_signals::Catcher> signals(std::in_place);
  auto result = services.run(request, logger);
  const int signal = signals->received();
  signals.reset();
  if (signal != 0) return 128 + signal;
  if (!result) {
    console.err.write("error: " + result.error().message + "\n" + logger.captured());
    return kStatusFailure;
  }
  const kost_common::models::ScriptResponse& response = *result;

  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  logger.write_str("Runner completed in " + std::to_string(elapsed.count()) + "ms\n");

  if (request.dry_run) return kost_common::script_runner::handle_dry_run_exit(response, logger, console.out);

  logger.write_str(exit_code_line(response.exit_code));
  if (!response.error.empty()) logger.write_str("Error: " + response.error + "\n");

  console.out.write(response.stdout_text);
  console.err.write(response.stderr_text);
  kost_common::script_runner::emit_backend_error_envelope(response, console.err);
  return response.exit_code;
}

}  // namespace runner
