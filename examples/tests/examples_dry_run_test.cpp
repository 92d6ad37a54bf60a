// cagerun's dry-run verdict on the example requests and on refused ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::RunResult;

RunResult run_cagerun(const std::vector<std::string>& args) { return test_support::run_program(CAGERUN_PATH, args); }

std::vector<fs::path> json_files(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

constexpr const char* kPassed = "Dry run completed. Result: validation passed\n";
constexpr const char* kFailed = "Dry run completed. Result: validation failed\n";

TEST(ExampleRequests, EveryExamplePassesTheDryRun) {
  const auto examples = json_files(EXAMPLES_DIR);
  ASSERT_FALSE(examples.empty());
  for (const auto& example : examples) {
    const RunResult outcome = run_cagerun({"--dry-run", example.string()});
    EXPECT_EQ(outcome.status, 0) << example << "\n" << outcome.out << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("Script code length: ")) << example << "\n" << outcome.out;
    EXPECT_TRUE(outcome.out.ends_with(kPassed)) << example << "\n" << outcome.out;
    EXPECT_EQ(outcome.err, "") << example;
  }
}

// The dry run shows only the verdict; a real run of the same request is
// refused before anything starts and shows the refusal in the envelope.
struct RefusedCase {
  const char* file;
  const char* message;
};

TEST(ExampleRequests, RefusedRequestsFailTheDryRunAndShowTheRefusalWhenRun) {
  const RefusedCase cases[] = {
      {"gui_access_without_ui.json",
       "Seatbelt: seatbelt.guiAccess=true cannot be combined with ui.disable=true. The GUI grants (Mach IPC, "
       "mach-register, IOKit, pseudo-tty, per-user temp/cache writes) are only emitted when UI is enabled, so this "
       "combination would drop every GUI capability and deny WindowServer instead. Set 'ui.disable' to false to "
       "grant GUI access, or remove 'seatbelt.guiAccess'. Note that 'ui.disable' defaults to true, so an omitted "
       "'ui' section conflicts too."},
      {"host_loopback_under_ingress_deny.json",
       "macOS Seatbelt cannot enforce network.ingress.hostLoopback='allow' alongside network.ingress.default='deny': "
       "the inbound half of host loopback rides the same Seatbelt rule as the inbound default, so it cannot be "
       "granted while that default denies it. Set network.ingress.default='allow' as well, or set "
       "hostLoopback='deny'. Note that an omitted 'hostLoopback' is 'deny', not an inherit of 'default'."},
      {"egress_allow_rules.json", "network.egress allow/deny rules are not supported by the selected backend"},
  };
  const fs::path dir = fs::path(EXAMPLES_DIR) / "tests" / "refused";
  for (const auto& c : cases) {
    const std::string file = (dir / c.file).string();
    const RunResult dry = run_cagerun({"--dry-run", file});
    EXPECT_EQ(dry.status, 255) << c.file;
    EXPECT_TRUE(dry.out.ends_with(kFailed)) << c.file << "\n" << dry.out;
    EXPECT_EQ(dry.err, "") << c.file;

    const RunResult run = run_cagerun({file});
    EXPECT_EQ(run.status, 255) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    // The common refusal also copies its message into stderr.
    const std::string envelope =
        std::string("{\"error\":{\"code\":\"backend_error\",\"message\":\"") + c.message + "\"}}\n";
    EXPECT_TRUE(run.err.ends_with(envelope)) << c.file << "\n" << run.err;
  }
}

}  // namespace
