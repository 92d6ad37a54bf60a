#include "support/cli/parser.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "test_command.hpp"

namespace {

using support::cli::parse;
using support::cli::ParseOutcome;
using support::cli::testing::sample_command;

ParseOutcome run(std::vector<std::string> args) { return parse(sample_command(), args); }

TEST(CliParse, ReadsValuesSwitchesAndPositional) {
  auto outcome = run({"in.json", "--config", "a.json", "--debug", "--config-base64=e30="});
  ASSERT_EQ(outcome.kind, ParseOutcome::Kind::Parsed) << outcome.text;
  EXPECT_EQ(outcome.args.value("input"), "in.json");
  EXPECT_EQ(outcome.args.value("config"), "a.json");
  EXPECT_EQ(outcome.args.value("config_base64"), "e30=");
  EXPECT_TRUE(outcome.args.flag("debug"));
  EXPECT_FALSE(outcome.args.flag("dry_run"));
}

TEST(CliParse, NothingGivenLeavesEverythingUnset) {
  auto outcome = run({});
  ASSERT_EQ(outcome.kind, ParseOutcome::Kind::Parsed);
  EXPECT_FALSE(outcome.args.value("input").has_value());
  EXPECT_FALSE(outcome.args.value("config").has_value());
  EXPECT_FALSE(outcome.args.flag("debug"));
}

TEST(CliParse, DoubleDashEndsOptionsAndEqualsPassesDashValues) {
  auto outcome = run({"--config=-odd", "--", "--debug"});
  ASSERT_EQ(outcome.kind, ParseOutcome::Kind::Parsed) << outcome.text;
  EXPECT_EQ(outcome.args.value("config"), "-odd");
  EXPECT_EQ(outcome.args.value("input"), "--debug");
  EXPECT_FALSE(outcome.args.flag("debug"));
}

TEST(CliParse, HelpWinsWhereverItStands) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"--debug", "x", "--help"}}) {
    auto outcome = run(args);
    EXPECT_EQ(outcome.kind, ParseOutcome::Kind::Help);
    EXPECT_EQ(outcome.text, support::cli::render_help(sample_command()));
  }
}

TEST(CliParse, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
    std::string tip;  // empty: no tip line
  };
  const Case cases[] = {
      {{"--confg", "x"}, "error: unexpected argument '--confg' found", "a similar argument exists: '--config'"},
      {{"--dry-rn"}, "error: unexpected argument '--dry-rn' found", "a similar argument exists: '--dry-run'"},
      {{"--hlep"}, "error: unexpected argument '--hlep' found", "a similar argument exists: '--help'"},
      {{"--zzzz"}, "error: unexpected argument '--zzzz' found", ""},
      {{"-x"}, "error: unexpected argument '-x' found", ""},
      {{"a", "b"}, "error: unexpected argument 'b' found", ""},
      {{"--config"}, "error: a value is required for '--config <CONFIG>' but none was supplied", ""},
      {{"--config", "--debug"}, "error: a value is required for '--config <CONFIG>' but none was supplied", ""},
      {{"--debug", "--debug"}, "error: the argument '--debug' cannot be used multiple times", ""},
      {{"--config", "a", "--config=b"}, "error: the argument '--config <CONFIG>' cannot be used multiple times", ""},
      {{"--debug=yes"}, "error: unexpected value 'yes' for '--debug' found; no more were expected", ""},
  };
  for (const auto& c : cases) {
    auto outcome = run(c.args);
    ASSERT_EQ(outcome.kind, ParseOutcome::Kind::UsageError) << c.first_line;
    std::string expected = c.first_line + "\n\n";
    if (!c.tip.empty()) expected += "  tip: " + c.tip + "\n\n";
    expected += "Usage: tool [OPTIONS] [INPUT]\n\nFor more information, try '--help'.\n";
    EXPECT_EQ(outcome.text, expected);
  }
}

TEST(CliParse, StatusesForTheProgram) {
  EXPECT_EQ(ParseOutcome::kHelpStatus, 0);
  EXPECT_EQ(ParseOutcome::kUsageErrorStatus, 2);
}

}  // namespace
