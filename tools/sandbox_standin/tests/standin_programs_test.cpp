#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/posix/temp_paths.hpp"
#include "test_support/files.hpp"
#include "test_support/run_program.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

std::string quote(const std::string& text) { return "'" + text + "'"; }

class StandinPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = support::posix::TempDir::create("standin_programs_");
    ASSERT_TRUE(dir);
    scratch_ = std::move(*dir);
    dir_ = scratch_.path();
  }

  // Runs a shell command line; returns the exit status, stderr in `err`.
  int run(const std::string& command, std::string* err = nullptr) {
    const auto result = test_support::run_program("/bin/sh", {"-c", command});
    if (err != nullptr) *err = result.err;
    return result.status;
  }

  support::posix::TempDir scratch_;
  fs::path dir_;
};

TEST_F(StandinPrograms, SandboxExecChecksTheProfileThenRunsTheCommand) {
  const std::string exec = SANDBOX_STANDIN_SANDBOX_EXEC_PATH;
  fs::path out = dir_ / "out.txt";
  EXPECT_EQ(run(exec + " -p '(version 1)' /bin/sh -c 'echo ran \"$0\"' > " + quote(out)), 0);
  EXPECT_EQ(read_file(out), "ran /bin/sh\n");

  fs::path profile = dir_ / "profile.sb";
  write_file(profile, "(version 1)\n(deny default)\n", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run(exec + " -f " + quote(profile) + " /bin/sh -c 'exit 7'"), 7);

  std::string err;
  write_file(profile, "(version 1)\n(allow sorcery)\n", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run(exec + " -f " + quote(profile) + " /bin/sh -c 'echo should-not-run'", &err), 65);
  EXPECT_EQ(err, "sandbox-exec: line 2: unknown operation 'sorcery'\n");

  EXPECT_EQ(run(exec + " /bin/true", &err), 64);
  EXPECT_EQ(run(exec + " -f " + quote(dir_ / "missing.sb") + " /bin/true", &err), 65);
  EXPECT_EQ(run(exec + " -p '(version 1)' " + quote(dir_ / "no-such-program"), &err), 127);
}

TEST_F(StandinPrograms, OpenRunsTheCommandFileInANewSessionAndWaits) {
  const std::string open = SANDBOX_STANDIN_OPEN_PATH;
  fs::path record = dir_ / "record.txt";
  fs::path script = dir_ / "job.command";
  // The sleep shows that -W waits: the record is complete when open returns.
  write_file(script,
             "#!/bin/sh\nsleep 0.2\nps -o sid= -p $$ > " + quote(record) + "\necho $$ >> " + quote(record) + "\nexit 3\n",
             fs::perms::owner_all);
  EXPECT_EQ(run(open + " -n -W -a Terminal " + quote(script)), 0);
  std::istringstream lines(read_file(record));
  long sid = 0;
  long pid = 0;
  lines >> sid >> pid;
  EXPECT_NE(pid, 0);
  EXPECT_EQ(sid, pid) << "the command file leads a session of its own";
}

TEST_F(StandinPrograms, OpenRefusesWhatTerminalWouldNotRun) {
  const std::string open = SANDBOX_STANDIN_OPEN_PATH;
  fs::path script = dir_ / "job.command";
  write_file(script, "#!/bin/sh\n", fs::perms::owner_all);
  fs::path plain = dir_ / "job.sh";
  write_file(plain, "#!/bin/sh\n", fs::perms::owner_all);
  fs::path unexecutable = dir_ / "other.command";
  write_file(unexecutable, "#!/bin/sh\n", fs::perms::owner_read);

  std::string err;
  EXPECT_EQ(run(open + " -n -W -a Preview " + quote(script), &err), 1);
  EXPECT_EQ(err, "Unable to find application named 'Preview'\n");
  EXPECT_EQ(run(open + " -W -a Terminal " + quote(plain), &err), 1);
  EXPECT_EQ(run(open + " -W -a Terminal " + quote(unexecutable), &err), 1);
  EXPECT_EQ(run(open + " -W -a Terminal", &err), 1);
  EXPECT_EQ(run(open + " -x -a Terminal " + quote(script), &err), 1);
}

}  // namespace
