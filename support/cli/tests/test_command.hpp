#pragma once

#include "support/cli/command.hpp"

namespace support::cli::testing {

inline CommandSyntax sample_command() {
  return CommandSyntax{
      "tool",
      "Does things",
      PositionalArgument{"input", "INPUT", "Input file"},
      {
          {"config", "config", true, "CONFIG", "Config file"},
          {"config_base64", "config-base64", true, "CONFIG_BASE64", "Inline config"},
          {"debug", "debug", false, "", "Verbose output"},
          {"dry_run", "dry-run", false, "", "Check only"},
      },
  };
}

}  // namespace support::cli::testing
