#include "runner/cli.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using runner::Cli;
using runner::CliHelp;
using runner::CliUsageError;

runner::CliParse parse(std::vector<std::string> args) { return runner::parse_cli(args); }

TEST(CagerunCli, ReadsEveryOption) {
  auto parsed = parse({"p.json", "--config", "c.json", "--config-base64", "e30=", "--debug", "--experimental",
                       "--allow-testing-features", "--dry-run", "--log-file", "run.log"});
  ASSERT_TRUE(std::holds_alternative<Cli>(parsed));
  const auto& cli = std::get<Cli>(parsed);
  EXPECT_EQ(cli.config_path, "p.json");
  EXPECT_EQ(cli.config, "c.json");
  EXPECT_EQ(cli.config_base64, "e30=");
  EXPECT_TRUE(cli.debug);
  EXPECT_TRUE(cli.experimental);
  EXPECT_TRUE(cli.allow_testing_features);
  EXPECT_TRUE(cli.dry_run);
  EXPECT_EQ(cli.log_file, "run.log");

  auto bare = std::get<Cli>(parse({}));
  EXPECT_FALSE(bare.config_path || bare.config || bare.config_base64 || bare.log_file);
  EXPECT_FALSE(bare.debug || bare.experimental || bare.allow_testing_features || bare.dry_run);
}

TEST(CagerunCli, ChoosesTheSourceByRank) {
  Cli cli;
  EXPECT_FALSE(runner::choose_request_source(cli).has_value());
  cli.config_path = "positional.json";
  EXPECT_EQ(runner::choose_request_source(cli)->text, "positional.json");
  cli.config = "option.json";
  EXPECT_EQ(runner::choose_request_source(cli)->text, "option.json");
  EXPECT_FALSE(runner::choose_request_source(cli)->is_base64);
  cli.config_base64 = "e30=";
  EXPECT_EQ(runner::choose_request_source(cli)->text, "e30=");
  EXPECT_TRUE(runner::choose_request_source(cli)->is_base64);
}

TEST(CagerunCli, HelpText) {
  auto parsed = parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<CliHelp>(parsed));
  EXPECT_EQ(std::get<CliHelp>(parsed).text,
            "cagerun - macOS sandbox executor for SARN\n"
            "\n"
            "Usage: cagerun [OPTIONS] [CONFIG_PATH]\n"
            "\n"
            "Arguments:\n"
            "  [CONFIG_PATH]                        Path to config JSON file (positional)\n"
            "\n"
            "Options:\n"
            "      --config <CONFIG>                Path to config JSON file\n"
            "      --config-base64 <CONFIG_BASE64>  Base64-encoded JSON config\n"
            "      --debug                          Enable debug/console output\n"
            "      --experimental                   Enable experimental features\n"
            "      --allow-testing-features         Allow testing-only features that must never run in production, "
            "currently `network.proxy.builtinTestServer` (a bundled, deliberately-permissive test HTTP proxy). "
            "Distinct from --experimental\n"
            "      --dry-run                        Parse and validate config then exit without executing\n"
            "      --log-file <LOG_FILE>            Path to diagnostic log file (appends, creates if missing)\n"
            "  -h, --help                           Print help\n");
}

TEST(CagerunCli, UsageErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--confg", "x"},
       "error: unexpected argument '--confg' found\n\n  tip: a similar argument exists: '--config'\n\n"},
      {{"a.json", "b.json"}, "error: unexpected argument 'b.json' found\n\n"},
      {{"--log-file"}, "error: a value is required for '--log-file <LOG_FILE>' but none was supplied\n\n"},
      {{"-d"}, "error: unexpected argument '-d' found\n\n"},
      {{"--version"}, "error: unexpected argument '--version' found\n\n"},
  };
  for (const auto& [args, head] : cases) {
    auto parsed = parse(args);
    ASSERT_TRUE(std::holds_alternative<CliUsageError>(parsed)) << head;
    EXPECT_EQ(std::get<CliUsageError>(parsed).text,
              head + "Usage: cagerun [OPTIONS] [CONFIG_PATH]\n\nFor more information, try '--help'.\n");
  }
}

}  // namespace
