#include "support/posix/spawn.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/posix/child_status.hpp"
#include "support/posix/io.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/posix/unique_fd.hpp"

namespace {

using support::posix::spawn_program;
using support::posix::SpawnOptions;
using support::posix::StreamSource;

int exit_status(pid_t pid) {
  auto status = support::posix::wait_for_exit(pid);
  EXPECT_TRUE(status);
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

TEST(SpawnProgram, ConnectsTheStreamsAndAppliesTheOptions) {
  auto dir = support::posix::TempDir::create("posix_spawn_");
  ASSERT_TRUE(dir);
  auto out = support::posix::make_pipe();
  ASSERT_TRUE(out);
  SpawnOptions options;
  options.stdio = {StreamSource::null_device(), StreamSource::from(out->write.get()), StreamSource::null_device()};
  options.environment = std::vector<std::string>{"ONLY=this"};
  options.working_directory = dir->path();
  options.search_path = true;
  // Input is empty, the environment holds only what was given, the working
  // directory is the one asked for, and standard error goes nowhere.
  auto pid = spawn_program({"sh", "-c",
                            "cat; env | grep -v '^PWD=' | grep -v '^SHLVL=' | grep -v '^_='; pwd; "
                            "echo lost >&2; exit 3"},
                           options);
  // sh is found in PATH of this process, not of the child's environment.
  ASSERT_TRUE(pid) << pid.error();
  out->write.reset();
  auto text = support::posix::read_to_end(out->read.get());
  EXPECT_EQ(exit_status(*pid), 3);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "ONLY=this\n" + dir->path() + "\n");
}

TEST(SpawnProgram, InheritsByDefaultAndReportsAFailedStart) {
  auto pid = spawn_program({"/bin/sh", "-c", "test \"$SPAWN_TEST\" = inherited"});
  setenv("SPAWN_TEST", "inherited", 1);
  auto second = spawn_program({"/bin/sh", "-c", "test \"$SPAWN_TEST\" = inherited"});
  unsetenv("SPAWN_TEST");
  ASSERT_TRUE(pid && second);
  EXPECT_EQ(exit_status(*pid), 1);
  EXPECT_EQ(exit_status(*second), 0);

  EXPECT_EQ(spawn_program({"/nonexistent/program"}).error(), ENOENT);
  EXPECT_EQ(spawn_program({"sh"}).error(), ENOENT) << "without search_path a bare name is a path";
  EXPECT_EQ(spawn_program({}).error(), EINVAL);
}

TEST(ChildStatus, CheckNeverBlocksAndWaitReaps) {
  auto gate = support::posix::make_pipe();
  ASSERT_TRUE(gate);
  SpawnOptions options;
  options.stdio[0] = StreamSource::from(gate->read.get());
  auto pid = spawn_program({"/bin/sh", "-c", "read line; exit 5"}, options);
  ASSERT_TRUE(pid);
  gate->read.reset();
  EXPECT_EQ(support::posix::check_exit(*pid).value(), std::nullopt) << "still waiting for its input";
  gate->write.reset();
  auto status = support::posix::wait_for_exit(*pid);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 5);
  EXPECT_EQ(support::posix::check_exit(*pid).error(), ECHILD) << "reaped";
  EXPECT_EQ(support::posix::wait_for_exit(*pid).error(), ECHILD);
}

}  // namespace
