#include "test_support/run_program.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

using test_support::run_program;

TEST(RunProgram, KeepsBothStreamsApartAndTheExitStatus) {
  // Far more than a pipe holds, on both streams, so reading only one of them
  // at a time would stall the program.
  const auto r = run_program("/bin/sh", {"-c",
                                         "head -c 300000 /dev/zero | tr '\\0' o; "
                                         "head -c 200000 /dev/zero | tr '\\0' e >&2; "
                                         "echo end; exit 7"});
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, std::string(300000, 'o') + "end\n");
  EXPECT_EQ(r.err, std::string(200000, 'e'));

  EXPECT_EQ(run_program("/bin/sh", {"-c", "kill -KILL $$"}).status, -1) << "a signal is not an exit status";
  EXPECT_EQ(run_program("cat", {}).status, 0) << "input is empty, and names are found in PATH";
}

TEST(RunProgram, AppliesEnvironmentChangesAndWorkingDirectory) {
  ::setenv("RUN_PROGRAM_TEST_OLD", "old", 1);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const auto r = run_program(
      "/bin/sh", {"-c", "env | grep '^RUN_PROGRAM_TEST_' | sort; pwd -P"},
      {.env = {{"RUN_PROGRAM_TEST_OLD", "new"}, {"RUN_PROGRAM_TEST_ADDED", "a=b"}}, .working_directory = dir});
  ::unsetenv("RUN_PROGRAM_TEST_OLD");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "RUN_PROGRAM_TEST_ADDED=a=b\nRUN_PROGRAM_TEST_OLD=new\n" + std::filesystem::canonical(dir).string() + "\n");
}

}  // namespace
