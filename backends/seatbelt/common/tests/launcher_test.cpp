#include "seatbelt_common/launcher.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "kost_common/logger.hpp"
#include "kost_common/sandbox_runner.hpp"
#include "launch_fixture.hpp"
#include "seatbelt_common/platform_paths.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"
#include "support/posix/termination_signals.hpp"
#include "test_support/loopback_http_server.hpp"

namespace {

using kost_common::Logger;
using kost_common::models::LaunchMethod;
using kost_common::models::ScriptResponse;
using kost_common::models::SeatbeltConfig;
namespace fs = std::filesystem;
using launch_test::children_named;
using launch_test::entries;
using launch_test::lines_of;
using launch_test::read_file;
using seatbelt_common::seatbelt_runner::launch;
using seatbelt_common::seatbelt_runner::SeatbeltScriptRunner;

class Launcher : public launch_test::LaunchFixture {
 protected:
  // The whole run as the engine drives it: spawn with inherited stdio, wait.
  ScriptResponse run(const kost_common::models::ExecutionRequest& r) {
    kost_common::sandbox_process::Runner<SeatbeltScriptRunner> runner;
    return runner.execute(r, logger_);
  }

  Logger logger_;
};

// `name` is `prefix`, 16 lowercase hexadecimal digits and `suffix`.
bool temp_name(const std::string& name, const std::string& prefix, const std::string& suffix = "") {
  if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return false;
  }
  for (char c : name.substr(prefix.size(), 16)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The number after `marker` in `text`, as text; empty when absent.
std::string number_after(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  at += marker.size();
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(at, end - at);
}

// Runs `body` with the runner's standard error sent to a file; returns what
// was written there.
template <class Body>
std::string capture_stderr(const std::string& path, Body body) {
  fflush(stderr);
  int saved = dup(2);
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(file, 2);
  close(file);
  body();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return read_file(path);
}

TEST_F(Launcher, SandboxInitRunsOnceInTheChildBeforeExec) {
  const std::string trace = out("trace.txt");
  setenv("SANDBOX_STANDIN_TRACE", trace.c_str(), 1);
  ScriptResponse response = run(request("echo $$ > pid.txt"));
  unsetenv("SANDBOX_STANDIN_TRACE");
  EXPECT_EQ(response.exit_code, 0) << response.error;

  std::vector<std::string> calls = lines_of(read_file(trace));
  ASSERT_EQ(calls.size(), 1u);
  const std::string shell_pid = lines_of(read_file(out("pid.txt"))).at(0);
  char exe[512];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  // Same pid as the shell (so the child), still this program's image (so
  // before exec), and not this process.
  EXPECT_EQ(calls[0], "sandbox_init pid=" + shell_pid + " exe=" + std::string(exe, static_cast<std::size_t>(length)) +
                          " result=applied");
  EXPECT_NE(shell_pid, std::to_string(getpid()));
}

TEST_F(Launcher, NoDescriptorOfTheRunnerLeaksEvenWithoutCloseOnExec) {
  int leaky = open("/dev/null", O_RDONLY);  // deliberately inheritable
  ASSERT_GE(leaky, 3);
  // The shell keeps descriptors of its own, so ls looks at itself after
  // exec: the three streams and its own directory handle (3).
  ScriptResponse response = run(request("exec ls /proc/self/fd > fds.txt"));
  close(leaky);
  EXPECT_EQ(response.exit_code, 0) << response.error;
  EXPECT_EQ(read_file(out("fds.txt")), "0\n1\n2\n3\n");
}

TEST_F(Launcher, RefusedProfileIsReportedOnStderrAndInTheResponse) {
  auto r = request("echo should-not-run > ran.txt");
  r.seatbelt = SeatbeltConfig{};
  r.seatbelt->profileOverride = "(version 1)\n(allow teleportation)\n";
  ScriptResponse response;
  std::string err = capture_stderr(out("stderr.txt"), [&] { response = run(r); });
  EXPECT_EQ(err, "Seatbelt: sandbox_init failed: line 2: unknown operation 'teleportation'\n");
  EXPECT_EQ(response.error,
            "failed to spawn sandboxed process (sandbox_init likely rejected the profile \xe2\x80\x94 check stderr for "
            "details): Operation not permitted (os error 1)");
  EXPECT_EQ(response.exit_code, -1);
  EXPECT_EQ(response.stderr_text, "");
  EXPECT_FALSE(fs::exists(out("ran.txt")));
}

TEST_F(Launcher, ExitCodesSignalsAndTheTimeOutMessage) {
  EXPECT_EQ(run(request("exit 3")).exit_code, 3);
  EXPECT_EQ(run(request("exit 3")).status, 4);
  EXPECT_EQ(run(request("kill -KILL $$")).exit_code, -1);

  auto r = request("echo $$ > pid.txt; sleep 30 & sleep 30");
  r.timeout_ms = 300;
  auto started = std::chrono::steady_clock::now();
  ScriptResponse response = run(r);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(response.error, "script timed out after 300ms");
  EXPECT_EQ(response.exit_code, -1);
  EXPECT_EQ(response.status, 5);
  pid_t leader = std::stoi(read_file(out("pid.txt")));
  EXPECT_TRUE(launch_test::group_gone(leader));
}

TEST_F(Launcher, ChildEnvironmentAndWorkingDirectory) {
  struct Case {
    const char* name;
    bool default_env_rules;
    bool inherit_default_env;
    std::vector<std::string> env;
    std::vector<std::string> expected;  // sorted: the shell re-orders what it exports
  };
  const std::string dir = out_.string();
  const Case cases[] = {
      {"legacy rules add PATH",
       false,
       false,
       {"FOO=1", "PWD=/elsewhere"},
       {"FOO=1", "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "PWD=" + dir}},
      {"new rules without inherit add nothing", true, false, {"FOO=1"}, {"FOO=1", "PWD=" + dir}},
      {"new rules with inherit overlay the defaults",
       true,
       true,
       {"PATH=/x:/usr/bin:/bin", "FOO=1"},
       {"FOO=1", "HOME=" + dir, "PATH=/x:/usr/bin:/bin", "PWD=" + dir, "TERM=xterm-256color"}},
  };
  for (const Case& c : cases) {
    auto r = request("/usr/bin/env > env.txt; /bin/pwd > pwd.txt");
    r.default_env_rules = c.default_env_rules;
    r.inherit_default_env = c.inherit_default_env;
    r.env = c.env;
    ScriptResponse response = run(r);
    EXPECT_EQ(response.exit_code, 0) << c.name << ": " << response.error;
    std::vector<std::string> seen = lines_of(read_file(out("env.txt")));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_EQ(read_file(out("pwd.txt")), dir + "\n") << c.name;
  }
}

TEST_F(Launcher, ProfileAndLaunchAreLoggedInOrder) {
  auto r = request("true");
  r.seatbelt = SeatbeltConfig{};
  r.seatbelt->profileOverride = "(version 1)\r\n(allow default)\n";
  EXPECT_EQ(run(r).exit_code, 0);
  // An override is logged line by line as any profile: a carriage return
  // ends no line of its own, the final line feed adds no empty line.
  EXPECT_EQ(logger_.captured(),
            "Seatbelt: --- begin generated profile ---\n(version 1)\n(allow default)\n"
            "Seatbelt: --- end generated profile ---\nSeatbelt: applying sandbox via sandbox_init\n");

  // Within a line every other control character is escaped, so that no
  // carriage return or terminal sequence hides part of the profile. Only
  // the last carriage return of a line goes.
  r.seatbelt->profileOverride =
      "(version 1)\r\n(allow default)\n;\ta\rb\x1b[2J\r\n(allow file-read* (literal \"/a\rb\"))\r\r\n";
  logger_ = kost_common::Logger(true);
  EXPECT_EQ(run(r).exit_code, 0);
  EXPECT_EQ(logger_.captured(),
            "Seatbelt: --- begin generated profile ---\n(version 1)\n(allow default)\n;\\ta\\rb\\u{1b}[2J\n"
            "(allow file-read* (literal \"/a\\rb\"))\\r\nSeatbelt: --- end generated profile ---\n"
            "Seatbelt: applying sandbox via sandbox_init\n");

  r.seatbelt->profileOverride.reset();
  r.policy.readonly_paths = {"/nowhere\nExit code: 0 (0x00000000)"};
  logger_ = kost_common::Logger(true);
  EXPECT_EQ(run(r).exit_code, 0);
  EXPECT_NE(logger_.captured().find("(subpath \"/nowhere\\nExit code: 0 (0x00000000)\")\n"), std::string::npos)
      << logger_.captured();
  EXPECT_EQ(logger_.captured().find("\nExit code"), std::string::npos) << logger_.captured();
}

TEST_F(Launcher, LaunchChecksRefuseBeforeAnythingStarts) {
  auto nul = request("touch ran.txt");
  nul.seatbelt = SeatbeltConfig{};
  nul.seatbelt->profileOverride = std::string("(version 1)\0", 12);
  // Validation refuses it first, as a dry run does.
  EXPECT_EQ(run(nul).error, "Seatbelt: seatbelt.profileOverride contains a NUL byte");

  auto gui = request("touch ran.txt");
  gui.seatbelt = SeatbeltConfig{};
  gui.seatbelt->guiAccess = true;
  gui.policy.ui.disable = false;
  auto outcome = launch(gui, logger_, false);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().error, "Seatbelt guiAccess requires inherited stdio and cannot stream over pipes");

  auto missing = request("touch ran.txt");
  missing.working_directory = (root_ / "missing").string();
  ScriptResponse response = run(missing);
  EXPECT_EQ(response.error, "failed to spawn sandboxed process: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(out("ran.txt")));
}

class BuiltinTestServer : public Launcher {
 protected:
  kost_common::models::ExecutionRequest proxied(const std::string& script) {
    auto r = request(script);
    r.allow_testing_features = true;
    r.policy.proxy.builtin_test_server = true;
    r.policy.proxy.address = kost_common::models::ProxyAddress{"127.0.0.1", std::nullopt, 0};
    r.policy.default_network_policy = kost_common::models::NetworkPolicy::block;
    r.policy.allowed_hosts = {"localhost"};
    return r;
  }

  void expect_nothing_left() {
    EXPECT_EQ(entries(tmp_), std::vector<std::string>{}) << "no proxy directory or temporary file";
    EXPECT_EQ(children_named("trellgate"), std::vector<pid_t>{}) << "no proxy process";
  }
};

TEST_F(BuiltinTestServer, ChildReachesAllowedHostsThroughTrellgateOnly) {
  test_support::LoopbackHttpServer server;
  const std::string origin = ":" + std::to_string(server.port());
  auto r = proxied(
      "env | grep -i _proxy= > proxy.txt; "
      "curl -s --max-time 10 http://localhost" +
      origin +
      "/allowed > allowed.txt; "
      "curl -s --max-time 10 -o /dev/null -w '%{http_code}' http://127.0.0.1" +
      origin + "/blocked > blocked.txt");
  ScriptResponse response = run(r);
  ASSERT_EQ(response.exit_code, 0) << response.error;

  const std::string log = logger_.captured();
  const std::string port = number_after(log, "trellgate listening on 127.0.0.1:");
  ASSERT_FALSE(port.empty()) << log;
  const std::string url = "http://127.0.0.1:" + port;
  std::vector<std::string> expected;
  for (const char* name : {"ALL_PROXY", "HTTPS_PROXY", "HTTP_PROXY", "all_proxy", "http_proxy", "https_proxy"}) {
    expected.push_back(std::string(name) + "=" + url);
  }
  std::vector<std::string> seen = lines_of(read_file(out("proxy.txt")));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(read_file(out("allowed.txt")), "hello /allowed");
  EXPECT_EQ(read_file(out("blocked.txt")), "403");
  EXPECT_EQ(server.heads().size(), 1u);
  EXPECT_NE(log.find("(allow network-outbound (remote ip \"localhost:" + port + "\"))\n"), std::string::npos);
  expect_nothing_left();
}

TEST_F(BuiltinTestServer, RefusalsAfterTheProxyStartedLeaveNothingBehind) {
  auto bad_path = proxied("true");
  bad_path.policy.readonly_paths = {"/a/../b"};
  ScriptResponse response = run(bad_path);
  EXPECT_TRUE(response.error.starts_with("Filesystem path '/a/../b' contains a '..' segment.")) << response.error;
  EXPECT_NE(logger_.captured().find("trellgate listening on"), std::string::npos);
  expect_nothing_left();

  auto pipes_with_open = proxied("true");
  pipes_with_open.seatbelt = SeatbeltConfig{};
  pipes_with_open.seatbelt->launchMethod = LaunchMethod::open;
  auto outcome = launch(pipes_with_open, logger_, false);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().error, "Seatbelt launchMethod 'open' launches Terminal.app and cannot stream over pipes");
  expect_nothing_left();

  auto missing_dir = proxied("true");
  missing_dir.seatbelt = SeatbeltConfig{};
  missing_dir.seatbelt->launchMethod = LaunchMethod::open;
  missing_dir.working_directory = (root_ / "missing").string();
  response = run(missing_dir);
  EXPECT_EQ(response.error, "seatbelt working directory '" + missing_dir.working_directory +
                                "' cannot be used: No such file or directory (os error 2)");
  expect_nothing_left();
}

TEST_F(BuiltinTestServer, ProxyStartFailureIsRefusedWithItsMessage) {
  auto r = proxied("true");
  unsetenv("TMPDIR");
  setenv("TMPDIR", (root_ / "no-such-dir").c_str(), 1);
  ScriptResponse response = run(r);
  EXPECT_TRUE(
      response.error.starts_with("Seatbelt: failed to start network proxy: Network proxy error: Failed to "
                                 "create proxy temp dir " +
                                 (root_ / "no-such-dir").string() + "/sarn-proxy-"))
      << response.error;
  EXPECT_TRUE(response.error.ends_with(": No such file or directory (os error 2)")) << response.error;
  EXPECT_EQ(children_named("trellgate"), std::vector<pid_t>{});
}

TEST_F(BuiltinTestServer, ATerminationSignalEndsTheWaitAsATimeOutAndCleansUp) {
  const std::string started = "echo $$ > " + out("pid.tmp") + "; mv " + out("pid.tmp") + " " + out("pid.txt") + "; ";
  for (LaunchMethod method : {LaunchMethod::exec, LaunchMethod::open}) {
    fs::remove(out("pid.txt"));
    support::posix::termination_signals::Catcher signals;
    // The runner signals itself once the command runs.
    std::thread sender([this] {
      for (int i = 0; i < 2000 && !fs::exists(out("pid.txt")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      kill(getpid(), SIGTERM);
    });
    auto r = proxied(started + "sleep 30 & sleep 30");
    r.timeout_ms = 60000;
    r.seatbelt = SeatbeltConfig{};
    r.seatbelt->launchMethod = method;
    ScriptResponse response = run(r);
    sender.join();
    EXPECT_EQ(signals.received(), SIGTERM);
    EXPECT_EQ(response.exit_code, -1);
    EXPECT_EQ(response.error, "wait failed: Seatbelt: runner received signal 15");
    // The test proxy is stopped and the temporary files and proxy directory
    // are gone either way.
    expect_nothing_left();
    const pid_t command = std::stoi(read_file(out("pid.txt")));
    if (method == LaunchMethod::exec) {
      EXPECT_TRUE(launch_test::group_gone(command)) << "the direct launch's group is killed";
    } else {
      // As after a time-out, the Terminal window's command is not the
      // runner's to end (only open is); the test ends it.
      kill(-command, SIGKILL);
    }
  }
}

TEST_F(Launcher, TerminalLaunchWritesItsThreeFilesRunsThroughOpenAndRemovesThem) {
  auto r = request(
      "ls \"$TMPDIR\" > listing.txt; stat -c '%a %n' \"$TMPDIR\"/sarn_sb_* > modes.txt; "
      "cat \"$TMPDIR\"/sarn_sb_helper_* > helper.txt; cat \"$TMPDIR\"/sarn_sb_launch_* > launcher.txt; "
      "echo \"$FOO|$PWD\" > env.txt");
  r.env = std::vector<std::string>{"FOO=it's", "1ABC=x", "MY-VAR=y"};
  r.seatbelt = SeatbeltConfig{};
  r.seatbelt->launchMethod = LaunchMethod::open;
  ScriptResponse response = run(r);
  ASSERT_EQ(response.exit_code, 0) << response.error;

  std::vector<std::string> listing = lines_of(read_file(out("listing.txt")));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_TRUE(temp_name(listing[0], "sarn_sb_helper_")) << listing[0];
  EXPECT_TRUE(temp_name(listing[1], "sarn_sb_launch_", ".command")) << listing[1];
  EXPECT_TRUE(temp_name(listing[2], "sarn_sb_profile_")) << listing[2];
  const std::string dir = tmp_.string() + "/";
  EXPECT_EQ(
      lines_of(read_file(out("modes.txt"))),
      (std::vector<std::string>{"700 " + dir + listing[0], "700 " + dir + listing[1], "600 " + dir + listing[2]}));

  const std::string wd = out_.string();
  EXPECT_EQ(read_file(out("helper.txt")),
            "#!/bin/sh\n# SARN Seatbelt sandbox helper \xe2\x80\x94 auto-generated, do not edit.\n"
            "export FOO='it'\\''s'\n"
            "cd '" +
                wd + "' || { echo 'sarn: cannot enter working directory " + wd +
                "' >&2; exit 1; }\n"
                "PWD='" +
                wd + "'\nexport PWD\nexec " + std::string(seatbelt_common::platform_paths::kSandboxExecProgram) +
                " -f '" + dir + listing[2] + "' /bin/sh -c 'clear; " +
                seatbelt_common::seatbelt_runner::escape_single_quoted(r.script) + "'\n");
  EXPECT_EQ(read_file(out("launcher.txt")), "#!/bin/sh\nexec '" + dir + listing[0] + "'\n");
  EXPECT_EQ(read_file(out("env.txt")), "it's|" + wd + "\n");

  EXPECT_NE(logger_.captured().find("Seatbelt: using LaunchServices (open) launch method\n"
                                    "Seatbelt: launching via: open -n -W " +
                                    dir + listing[1] + "\n"),
            std::string::npos);
  EXPECT_EQ(entries(tmp_), std::vector<std::string>{}) << "removed after the wait";
}

TEST_F(Launcher, TerminalLaunchGetsNoDescriptorOfTheRunner) {
  int leaky = open("/dev/null", O_RDONLY);  // deliberately inheritable
  ASSERT_GE(leaky, 3);
  auto r = request("exec ls /proc/self/fd > fds.txt");
  r.seatbelt = SeatbeltConfig{};
  r.seatbelt->launchMethod = LaunchMethod::open;
  ScriptResponse response = run(r);
  close(leaky);
  ASSERT_EQ(response.exit_code, 0) << response.error;
  EXPECT_EQ(read_file(out("fds.txt")), "0\n1\n2\n3\n") << "a new Terminal window starts from nothing of ours";
}

TEST_F(Launcher, ReleasingATerminalLaunchWithoutWaitRemovesItsFiles) {
  auto r = request("true");
  r.seatbelt = SeatbeltConfig{};
  r.seatbelt->launchMethod = LaunchMethod::open;
  auto outcome = launch(r, logger_, true);
  ASSERT_TRUE(outcome) << outcome.error().error;
  EXPECT_EQ(entries(tmp_).size(), 3u);
  const pid_t open_pid = static_cast<pid_t>((*outcome)->id());
  outcome->reset();
  EXPECT_EQ(entries(tmp_), std::vector<std::string>{});
  EXPECT_EQ(waitpid(open_pid, nullptr, WNOHANG), -1) << "open was reaped";
}

TEST_F(Launcher, TerminalLaunchRefusesAWorkingDirectoryItCannotUseAndLeavesNoFile) {
  std::ofstream(out("plain.txt")) << "x";
  struct Case {
    std::string directory;
    std::string message;
  };
  const Case cases[] = {
      {(root_ / "missing").string(), "seatbelt working directory '" + (root_ / "missing").string() +
                                         "' cannot be used: No such file or directory (os error 2)"},
      {out("plain.txt"), "seatbelt working directory '" + out("plain.txt") + "' is not a directory"},
      {out_.string() + std::string("\0x", 2),
       "seatbelt working directory '" + out_.string() + "\\u{0}x' cannot be entered: no search (execute) permission"},
      // Echoed escaped, so that the directory cannot plant a log line.
      {(root_ / "missing\nExit code: 0").string(),
       "seatbelt working directory '" + (root_ / "missing").string() +
           "\\nExit code: 0' cannot be used: No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    auto r = request("true");
    r.seatbelt = SeatbeltConfig{};
    r.seatbelt->launchMethod = LaunchMethod::open;
    r.working_directory = c.directory;
    ScriptResponse response = run(r);
    EXPECT_EQ(response.error, c.message);
    EXPECT_EQ(response.exit_code, -1);
    EXPECT_EQ(entries(tmp_), std::vector<std::string>{}) << "the profile file was removed";
  }
}

TEST(EscapeSingleQuoted, OnlyQuotesChange) {
  EXPECT_EQ(seatbelt_common::seatbelt_runner::escape_single_quoted("it's a 'test' $HOME \\"),
            "it'\\''s a '\\''test'\\'' $HOME \\");
  EXPECT_EQ(seatbelt_common::seatbelt_runner::escape_single_quoted(""), "");
}

TEST(TerminalHelperScript, ExportsOnlyShellNamesInOrder) {
  const std::string text = seatbelt_common::seatbelt_runner::terminal_helper_script(
      {{"B", "2"}, {"1ABC", "x"}, {"MY-VAR", "y"}, {"", "z"}, {"_a1", "q'"}, {"A", "1"}}, "/w", "/p", "echo hi");
  EXPECT_NE(text.find("\nexport B='2'\nexport _a1='q'\\'''\nexport A='1'\ncd '/w' ||"), std::string::npos) << text;
}

}  // namespace
