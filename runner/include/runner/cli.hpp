#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "support/cli/command.hpp"

namespace runner {

// The parsed command line of cagerun.
struct Cli {
  std::optional<std::string> config_path;    // positional request file
  std::optional<std::string> config;         // --config
  std::optional<std::string> config_base64;  // --config-base64
  bool debug = false;
  bool experimental = false;
  bool allow_testing_features = false;
  bool dry_run = false;
  std::optional<std::string> log_file;
};

// The command's name, description, argument and options as the help shows them.
const support::cli::CommandSyntax& command_syntax();

// What to do after parsing: run with the Cli, or print the help (status 0)
// or the usage error (status 2).
struct CliHelp {
  std::string text;
};
struct CliUsageError {
  std::string text;
};
using CliParse = std::variant<Cli, CliHelp, CliUsageError>;

// `args` excludes the program name.
CliParse parse_cli(std::span<const std::string> args);

// The request source, first match wins: Base64 text, then --config, then the
// positional path. None when no source was given.
struct RequestSource {
  std::string text;
  bool is_base64 = false;
};
std::optional<RequestSource> choose_request_source(const Cli& cli);

}  // namespace runner
