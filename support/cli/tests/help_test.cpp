#include <gtest/gtest.h>

#include "support/cli/parser.hpp"
#include "test_command.hpp"

namespace {

TEST(CliHelp, ListsArgumentAndOptionsAligned) {
  EXPECT_EQ(support::cli::render_help(support::cli::testing::sample_command()),
            "tool - Does things\n"
            "\n"
            "Usage: tool [OPTIONS] [INPUT]\n"
            "\n"
            "Arguments:\n"
            "  [INPUT]                              Input file\n"
            "\n"
            "Options:\n"
            "      --config <CONFIG>                Config file\n"
            "      --config-base64 <CONFIG_BASE64>  Inline config\n"
            "      --debug                          Verbose output\n"
            "      --dry-run                        Check only\n"
            "  -h, --help                           Print help\n");
}

TEST(CliHelp, CommandWithoutPositional) {
  support::cli::CommandSyntax command{"bare", "", std::nullopt, {{"v", "verbose", false, "", "Talk more"}}};
  EXPECT_EQ(support::cli::render_help(command),
            "bare\n\nUsage: bare [OPTIONS]\n\nOptions:\n      --verbose  Talk more\n  -h, --help     Print help\n");
}

}  // namespace
