// Runs built requests through the cagerun program itself.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launch_fixture.hpp"
#include "test_support/run_program.hpp"

namespace {

using launch_test::lines_of;
using launch_test::read_file;

using test_support::RunResult;

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

class CagerunSeatbelt : public launch_test::LaunchFixture {
 protected:
  // `process_extra` and `top_extra` are JSON members added to the process
  // section and to the request.
  RunResult run(const std::string& command_line, const std::string& process_extra = "",
                const std::string& top_extra = "", const test_support::RunOptions& options = {}) {
    const std::string request_path = (root_ / "request.json").string();
    std::ofstream(request_path) << "{\"version\":\"0.10.0-alpha\",\"containment\":\"seatbelt\",\"process\":{"
                                << "\"commandLine\":" << json_string(command_line) << process_extra << "}" << top_extra
                                << "}";
    return test_support::run_program(CAGERUN_PATH, {request_path}, options);
  }
};

// Sends `signal` to this test's cagerun child once `marker` exists (the
// command writes it when it has started).
std::thread signal_runner_when(const std::string& marker, int signal) {
  return std::thread([marker, signal] {
    for (int i = 0; i < 2000 && !std::filesystem::exists(marker); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (pid_t runner : launch_test::children_named("cagerun")) kill(runner, signal);
  });
}

TEST_F(CagerunSeatbelt, ExitCodesPassThroughAndASignalGives255) {
  struct Case {
    const char* command;
    int status;
  };
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"exit 200", 200}, Case{"kill -KILL $$", 255},
                        Case{"kill -TERM $$", 255}}) {
    RunResult outcome = run(c.command);
    EXPECT_EQ(outcome.status, c.status) << c.command << "\n" << outcome.err;
  }
  RunResult echoed = run("echo hello; echo oops >&2");
  EXPECT_EQ(echoed.out, "hello\n");
  EXPECT_EQ(echoed.err, "oops\n");
}

TEST_F(CagerunSeatbelt, TimeOutEndsTheRunAndItsWholeProcessGroup) {
  // As the subreaper, this test adopts the orphaned sleeps, so a survivor
  // would show up here instead of vanishing under init.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  auto started = std::chrono::steady_clock::now();
  RunResult outcome = run("echo $$ > " + out("pid.txt") + "; sleep 30 & sleep 30", ",\"timeout\":300");
  auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.err, "{\"error\":{\"code\":\"backend_error\",\"message\":\"script timed out after 300ms\"}}\n");
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
  const pid_t group = std::stoi(read_file(out("pid.txt")));
  EXPECT_TRUE(launch_test::group_gone(group));
  while (waitpid(-group, nullptr, WNOHANG) > 0) {
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(CagerunSeatbelt, ASignalToTheRunnerEndsTheRunAsATimeOutDoesAndCleansUp) {
  // As the subreaper, this test adopts whatever the runner leaves behind, so
  // a survivor shows here.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string started = "echo $$ > " + out("pid.tmp") + "; mv " + out("pid.tmp") + " " + out("pid.txt") + "; ";
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    std::filesystem::remove(out("pid.txt"));
    std::thread sender = signal_runner_when(out("pid.txt"), signal);
    // A direct launch with a time-out leads its own process group.
    RunResult outcome = run(started + "sleep 30 & sleep 30", ",\"timeout\":60000");
    sender.join();
    EXPECT_EQ(outcome.status, 128 + signal) << outcome.err;
    const pid_t group = std::stoi(read_file(out("pid.txt")));
    EXPECT_TRUE(launch_test::group_gone(group)) << "signal " << signal;
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }

  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(CagerunSeatbelt, EnvironmentWorkingDirectoryAndDescriptors) {
  const std::string dir = out_.string();
  RunResult outcome = run("/usr/bin/env > env.txt; /bin/pwd > pwd.txt; exec /bin/ls /proc/self/fd > fds.txt",
                          ",\"cwd\":" + json_string(dir) + ",\"env\":[\"FOO=a=b\",\"PWD=/elsewhere\",\"NOEQUALS\"]");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> env = lines_of(read_file(out("env.txt")));
  std::sort(env.begin(), env.end());
  // 0.10.0-alpha follows the default-environment rules: without
  // inheritDefaultEnv nothing is added, not even PATH.
  EXPECT_EQ(env, (std::vector<std::string>{"FOO=a=b", "PWD=" + dir}));
  EXPECT_EQ(read_file(out("pwd.txt")), dir + "\n");
  EXPECT_EQ(read_file(out("fds.txt")), "0\n1\n2\n3\n") << "3 is ls's own directory handle";

  outcome = run("/usr/bin/env > env.txt", ",\"cwd\":" + json_string(dir) + ",\"inheritDefaultEnv\":true");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  env = lines_of(read_file(out("env.txt")));
  std::sort(env.begin(), env.end());
  EXPECT_EQ(env, (std::vector<std::string>{"HOME=" + dir, "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "PWD=" + dir,
                                           "TERM=xterm-256color"}));
}

TEST_F(CagerunSeatbelt, SandboxInitRunsOnceInTheChildAndARefusedProfileFailsTheRun) {
  const std::string trace = out("trace.txt");
  test_support::RunOptions traced;
  traced.env = {{"SANDBOX_STANDIN_TRACE", trace}};
  RunResult outcome = run("echo $$ > " + out("pid.txt"), "", "", traced);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(lines_of(read_file(trace)),
            std::vector<std::string>{"sandbox_init pid=" + lines_of(read_file(out("pid.txt"))).at(0) +
                                     " exe=" + std::string(CAGERUN_PATH) + " result=applied"});

  outcome = run("touch " + out("ran.txt"), "",
                ",\"seatbelt\":{\"profileOverride\":\"(version 1)\\n(allow nothing-at-all)\\n\"}");
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(
      outcome.err,
      "Seatbelt: sandbox_init failed: line 2: unknown operation 'nothing-at-all'\n"
      "{\"error\":{\"code\":\"backend_error\",\"message\":\"failed to spawn sandboxed process (sandbox_init likely "
      "rejected the profile \xe2\x80\x94 check stderr for details): Operation not permitted (os error 1)\"}}\n");
  EXPECT_FALSE(std::filesystem::exists(out("ran.txt")));
}

TEST_F(CagerunSeatbelt, TerminalLaunchRunsFromATemporaryFolderWhosePathHoldsAQuote) {
  // The three scripts of a Terminal launch live in TMPDIR and name each
  // other by path, so a quote there must not break the shell that runs them.
  const std::filesystem::path quoted = tmp_ / "it's";
  std::filesystem::create_directories(quoted);
  const std::string request_path = (root_ / "request.json").string();
  std::ofstream(request_path) << R"({"version":"0.7.0-alpha","containment":"seatbelt","process":{)"
                              << R"("commandLine":"echo ran > ran.txt","cwd":)" << json_string(out_.string())
                              << R"(},"seatbelt":{"launchMethod":"open"}})";
  test_support::RunOptions options;
  options.env = {{"TMPDIR", quoted.string()}};
  RunResult outcome = test_support::run_program(CAGERUN_PATH, {request_path}, options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(read_file(out("ran.txt")), "ran\n") << "the command ran in its Terminal window";
  EXPECT_EQ(launch_test::entries(quoted), std::vector<std::string>{}) << "removed after the wait";
}

}  // namespace
