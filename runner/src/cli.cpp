#include "runner/cli.hpp"

#include "support/cli/parser.hpp"

namespace runner {

const support::cli::CommandSyntax& command_syntax() {
  static const support::cli::CommandSyntax syntax{
      "cagerun",
      "macOS sandbox executor for SARN",
      support::cli::PositionalArgument{"config_path", "CONFIG_PATH", "Path to config JSON file (positional)"},
      {
          {"config", "config", true, "CONFIG", "Path to config JSON file"},
          {"config_base64", "config-base64", true, "CONFIG_BASE64", "Base64-encoded JSON config"},
          {"debug", "debug", false, "", "Enable debug/console output"},
          {"experimental", "experimental", false, "", "Enable experimental features"},
          {"allow_testing_features", "allow-testing-features", false, "",
           "Allow testing-only features that must never run in production, currently "
           "`network.proxy.builtinTestServer` (a bundled, deliberately-permissive test HTTP proxy). "
           "Distinct from --experimental"},
          {"dry_run", "dry-run", false, "", "Parse and validate config then exit without executing"},
          {"log_file", "log-file", true, "LOG_FILE", "Path to diagnostic log file (appends, creates if missing)"},
      },
  };
  return syntax;
}

CliParse parse_cli(std::span<const std::string> args) {
  auto outcome = support::cli::parse(command_syntax(), args);
  switch (outcome.kind) {
    case support::cli::ParseOutcome::Kind::Help:
      return CliHelp{std::move(outcome.text)};
    case support::cli::ParseOutcome::Kind::UsageError:
      return CliUsageError{std::move(outcome.text)};
    case support::cli::ParseOutcome::Kind::Parsed:
      break;
  }
  const auto& parsed = outcome.args;
  Cli cli;
  cli.config_path = parsed.value("config_path");
  cli.config = parsed.value("config");
  cli.config_base64 = parsed.value("config_base64");
  cli.debug = parsed.flag("debug");
  cli.experimental = parsed.flag("experimental");
  cli.allow_testing_features = parsed.flag("allow_testing_features");
  cli.dry_run = parsed.flag("dry_run");
  cli.log_file = parsed.value("log_file");
  return cli;
}

std::optional<RequestSource> choose_request_source(const Cli& cli) {
  if (cli.config_base64) return RequestSource{*cli.config_base64, true};
  if (cli.config) return RequestSource{*cli.config, false};
  if (cli.config_path) return RequestSource{*cli.config_path, false};
  return std::nullopt;
}

}  // namespace runner
