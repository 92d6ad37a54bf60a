#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/posix/temp_paths.hpp"
#include "test_support/files.hpp"
#include "test_support/run_program.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::run_program;

void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

// A call the program refuses: its arguments, and the exit status and
// standard error it must give (standard output stays empty).
struct Refusal {
  std::vector<std::string> args;
  int status;
  std::string err;
};

void expect_refusals(const std::string& program, const std::vector<Refusal>& refusals) {
  for (const Refusal& refusal : refusals) {
    std::string call = program;
    for (const std::string& arg : refusal.args) call += " " + arg;
    SCOPED_TRACE(call);
    const auto result = run_program(program, refusal.args);
    EXPECT_EQ(result.status, refusal.status);
    EXPECT_EQ(result.err, refusal.err);
    EXPECT_EQ(result.out, "");
  }
}

class StandinPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = support::posix::TempDir::create("standin_programs_");
    ASSERT_TRUE(dir);
    scratch_ = std::move(*dir);
    dir_ = scratch_.path();
  }

  support::posix::TempDir scratch_;
  fs::path dir_;
};

constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(StandinPrograms, SandboxExecChecksTheProfileThenRunsTheCommand) {
  const std::string exec = SANDBOX_STANDIN_SANDBOX_EXEC_PATH;
  const auto ran = run_program(exec, {"-p", "(version 1)", "/bin/sh", "-c", "echo ran \"$0\""});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "ran /bin/sh\n");

  const fs::path profile = dir_ / "profile.sb";
  write_file(profile, "(version 1)\n(deny default)\n", kReadWrite);
  EXPECT_EQ(run_program(exec, {"-f", profile, "/bin/sh", "-c", "exit 7"}).status, 7);
}

TEST_F(StandinPrograms, SandboxExecRefusesWithItsReason) {
  const std::string exec = SANDBOX_STANDIN_SANDBOX_EXEC_PATH;
  const fs::path bad_profile = dir_ / "bad.sb";
  write_file(bad_profile, "(version 1)\n(allow sorcery)\n", kReadWrite);
  const fs::path missing_profile = dir_ / "missing.sb";
  const fs::path missing_program = dir_ / "no-such-program";
  const fs::path unexecutable = dir_ / "not-executable";
  write_file(unexecutable, "#!/bin/sh\n", kReadWrite);
  const std::string usage = "usage: sandbox-exec [-f profile-file] [-p profile-text] command [arguments ...]\n";

  const std::vector<Refusal> refusals = {
      {{"-f", bad_profile, "/bin/sh", "-c", "echo should-not-run"},
       65,
       "sandbox-exec: line 2: unknown operation 'sorcery'\n"},
      {{"-f", missing_profile, "/bin/true"},
       65,
       "sandbox-exec: " + missing_profile.string() + ": No such file or directory\n"},
      {{"/bin/true"}, 64, usage},
      {{"-p", "(version 1)"}, 64, usage},
      {{"-p", "(version 1)", "-f", bad_profile, "/bin/true"}, 64, usage},
      {{"-x", "/bin/true"}, 64, usage},
      {{"-p", "(version 1)", missing_program},
       127,
       "sandbox-exec: " + missing_program.string() + ": No such file or directory\n"},
      {{"-p", "(version 1)", unexecutable}, 126, "sandbox-exec: " + unexecutable.string() + ": Permission denied\n"},
  };
  expect_refusals(exec, refusals);
}

TEST_F(StandinPrograms, OpenRunsTheCommandFileInANewSessionAndWaits) {
  const std::string open = SANDBOX_STANDIN_OPEN_PATH;
  const fs::path record = dir_ / "record.txt";
  const fs::path script = dir_ / "job.command";
  // The sleep shows that -W waits: the record is complete when open returns.
  write_file(script,
             "#!/bin/sh\nsleep 0.2\nps -o sid= -p $$ > '" + record.string() + "'\necho $$ >> '" + record.string() +
                 "'\nexit 3\n",
             fs::perms::owner_all);
  EXPECT_EQ(run_program(open, {"-n", "-W", "-a", "Terminal", script}).status, 0);
  std::istringstream lines(read_file(record));
  long sid = 0;
  long pid = 0;
  lines >> sid >> pid;
  EXPECT_NE(pid, 0);
  EXPECT_EQ(sid, pid) << "the command file leads a session of its own";
}

TEST_F(StandinPrograms, OpenRefusesWhatTerminalWouldNotRun) {
  const std::string open = SANDBOX_STANDIN_OPEN_PATH;
  const fs::path script = dir_ / "job.command";
  write_file(script, "#!/bin/sh\n", fs::perms::owner_all);
  const fs::path plain = dir_ / "job.sh";
  write_file(plain, "#!/bin/sh\n", fs::perms::owner_all);
  const fs::path unexecutable = dir_ / "other.command";
  write_file(unexecutable, "#!/bin/sh\n", fs::perms::owner_read);
  const std::string usage = "usage: open [-n] [-W] -a Terminal file.command ...\n";

  const std::vector<Refusal> refusals = {
      {{"-n", "-W", "-a", "Preview", script}, 1, "Unable to find application named 'Preview'\n"},
      {{"-W", "-a", "Terminal", plain}, 1, "The file " + plain.string() + " cannot be run by Terminal.\n"},
      {{"-W", "-a", "Terminal", unexecutable},
       1,
       "The file " + unexecutable.string() + " cannot be run by Terminal.\n"},
      {{"-W", "-a", "Terminal"}, 1, usage},
      {{"-W", script, "-a"}, 1, usage},
      {{"-x", "-a", "Terminal", script}, 1, usage},
  };
  expect_refusals(open, refusals);
}

}  // namespace
