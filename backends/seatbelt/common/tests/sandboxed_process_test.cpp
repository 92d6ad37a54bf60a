#include "seatbelt_common/sandboxed_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>

#include "kost_common/logger.hpp"
#include "launch_fixture.hpp"
#include "seatbelt_common/launcher.hpp"
#include "test_support/blocked_thread.hpp"

namespace {

using namespace std::chrono_literals;
using kost_common::Logger;
using kost_common::sandbox_process::SandboxProcess;
using launch_test::group_gone;
using launch_test::read_file;
using seatbelt_common::seatbelt_runner::launch;
using seatbelt_common::seatbelt_runner::SeatbeltSandboxProcess;

class SandboxedProcess : public launch_test::LaunchFixture {
 protected:
  std::unique_ptr<SandboxProcess> start(const std::string& script, bool inherit_stdio, std::uint32_t timeout_ms = 0) {
    auto r = request(script);
    r.timeout_ms = timeout_ms;
    auto outcome = launch(r, logger_, inherit_stdio);
    EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().error);
    return outcome ? std::move(*outcome) : nullptr;
  }

  static std::string read_all(kost_common::sandbox_process::ReadStream& stream) {
    std::string text;
    std::array<char, 4096> buffer;
    for (;;) {
      auto got = stream.read(buffer);
      if (!got || *got == 0) return text;
      text.append(buffer.data(), *got);
    }
  }

  Logger logger_;
};

TEST_F(SandboxedProcess, ExitCodesOfWaitAndTryWait) {
  struct Case {
    const char* script;
    int code;
  };
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"exit 255", 255}, Case{"kill -TERM $$", -1},
                        Case{"kill -KILL $$", -1}}) {
    auto waited = start(c.script, true);
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->wait().value(), c.code) << c.script;

    auto polled = start(c.script, true);
    ASSERT_TRUE(polled);
    std::optional<std::int32_t> code;
    for (int i = 0; i < 2000 && !code; ++i) {
      code = polled->try_wait().value();
      if (!code) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(code, c.code) << c.script;
  }
}

TEST_F(SandboxedProcess, TimeOutKillsTheWholeGroupAndReportsTimedOut) {
  auto started_at = std::chrono::steady_clock::now();
  auto process = start("sleep 30 & sleep 30", true, 100);
  ASSERT_TRUE(process);
  auto& seatbelt = dynamic_cast<SeatbeltSandboxProcess&>(*process);
  EXPECT_TRUE(seatbelt.group_kill_enabled());
  const pid_t pid = static_cast<pid_t>(process->id());
  EXPECT_EQ(getpgid(pid), pid) << "setpgid(0, 0) made the child lead its group";

  auto waited = process->wait();
  auto elapsed = std::chrono::steady_clock::now() - started_at;
  ASSERT_FALSE(waited);
  EXPECT_TRUE(waited.error().is_timeout());
  EXPECT_EQ(waited.error().display(), "Seatbelt: process timed out");
  EXPECT_LT(elapsed, 1s);
  EXPECT_TRUE(group_gone(pid)) << "the background sleep was killed with its leader";
}

TEST_F(SandboxedProcess, WithoutTimeOutTheChildKeepsTheRunnersGroup) {
  auto process = start("exit 0", true, 0);
  ASSERT_TRUE(process);
  EXPECT_FALSE(dynamic_cast<SeatbeltSandboxProcess&>(*process).group_kill_enabled());
  EXPECT_EQ(process->wait().value(), 0);
}

TEST_F(SandboxedProcess, PipesCarryStreamsAndAreHandedOverOnce) {
  auto process = start("read line; echo \"out:$line\"; echo err >&2", false);
  ASSERT_TRUE(process);
  const pid_t pid = static_cast<pid_t>(process->id());
  EXPECT_EQ(getsid(pid), pid) << "with pipes the child leads a new session";

  auto input = process->take_stdin();
  ASSERT_TRUE(input);
  EXPECT_EQ(process->take_stdin(), nullptr);
  std::string line = "hello\n";
  EXPECT_EQ(input->write(line).value(), line.size());
  input.reset();

  auto out = process->take_stdout();
  auto err = process->take_stderr();
  ASSERT_TRUE(out && err);
  EXPECT_EQ(process->take_stdout(), nullptr);
  EXPECT_EQ(process->take_stderr(), nullptr);
  EXPECT_EQ(read_all(*out), "out:hello\n");
  EXPECT_EQ(read_all(*err), "err\n");
  EXPECT_EQ(process->wait().value(), 0);
}

TEST_F(SandboxedProcess, WritingToAChildThatStoppedReadingFailsAsAValue) {
  auto process = start("exit 0", false);
  ASSERT_TRUE(process);
  auto input = process->take_stdin();
  ASSERT_TRUE(input);
  std::optional<std::int32_t> code;
  for (int i = 0; i < 2000 && !code; ++i) {
    code = process->try_wait().value();
    if (!code) std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(code, 0);
  // Without care this raises SIGPIPE, which ends the whole runner.
  auto written = input->write(std::string("late\n"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().display(), "Broken pipe (os error 32)");
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE is left pending either";
}

TEST_F(SandboxedProcess, CloserHandlesEndABlockedRead) {
  auto process = start("echo early; exec sleep 30", false, 5000);
  ASSERT_TRUE(process);
  auto out = process->take_stdout();
  ASSERT_TRUE(out);
  auto first = process->stdout_closer();
  auto second = process->stdout_closer();
  ASSERT_TRUE(first && second);
  std::array<char, 64> buffer;
  EXPECT_EQ(out->read(buffer).value(), 6u);
  // The child still holds its end open: only the closer can end this read.
  std::atomic<pid_t> reader_id{0};
  support::Result<std::size_t, kost_common::sandbox_process::ProcessError> got = 1;
  std::thread reading([&] {
    reader_id = test_support::current_thread_id();
    got = out->read(buffer);
  });
  while (reader_id == 0) std::this_thread::yield();
  test_support::wait_until_blocked(reader_id, test_support::poll_calls());
  second->close();
  reading.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 0u);
  first->close();
  EXPECT_TRUE(process->kill());
}

TEST_F(SandboxedProcess, UnreadOutputIsDrainedSoWaitCompletes) {
  auto process = start("head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2; exit 4", false);
  ASSERT_TRUE(process);
  EXPECT_EQ(process->wait().value(), 4);
}

TEST_F(SandboxedProcess, NativeStdioTakesThePipesOrNothing) {
  auto inherited = start("exit 0", true);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(inherited->take_native_stdio().value(), std::nullopt);
  EXPECT_EQ(inherited->take_stdout(), nullptr);

  auto piped = start("read x; echo \"got $x\"", false);
  ASSERT_TRUE(piped);
  auto native = piped->take_native_stdio();
  ASSERT_TRUE(native && *native);
  for (int fd : {(*native)->stdin_fd, (*native)->stdout_fd, (*native)->stderr_fd}) {
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_EQ(piped->take_stdout(), nullptr) << "the readers were released";
  EXPECT_EQ(piped->take_stdin(), nullptr);
  EXPECT_EQ(piped->stdout_closer(), nullptr) << "and so were the cancellers";
  // The descriptors share the readers' non-blocking mode; read plainly here.
  fcntl((*native)->stdout_fd, F_SETFL, 0);
  ASSERT_EQ(write((*native)->stdin_fd, "x\n", 2), 2);
  close((*native)->stdin_fd);
  std::string text;
  char chunk[64];
  ssize_t got;
  while ((got = read((*native)->stdout_fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  EXPECT_EQ(text, "got x\n");
  close((*native)->stdout_fd);
  close((*native)->stderr_fd);
  EXPECT_EQ(piped->wait().value(), 0);
}

TEST_F(SandboxedProcess, ReleaseWithoutWaitKillsAndReapsTheChild) {
  auto process = start("sleep 30 & sleep 30", false);
  ASSERT_TRUE(process);
  const pid_t pid = static_cast<pid_t>(process->id());
  process.reset();
  EXPECT_TRUE(group_gone(pid));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "already reaped";
}

TEST_F(SandboxedProcess, AFailingWaitIsReportedWithItsCause) {
  // Someone else reaps the child first, so both the blocking and the
  // polling wait fail.
  for (std::uint32_t timeout_ms : {0u, 5000u}) {
    auto process = start("exit 7", true, timeout_ms);
    ASSERT_TRUE(process);
    ASSERT_EQ(waitpid(static_cast<pid_t>(process->id()), nullptr, 0), static_cast<pid_t>(process->id()));
    auto waited = process->wait();
    ASSERT_FALSE(waited) << timeout_ms;
    EXPECT_FALSE(waited.error().is_timeout()) << timeout_ms;
    EXPECT_EQ(waited.error().display(), "wait failed: No child processes (os error 10)") << timeout_ms;
    EXPECT_FALSE(process->try_wait()) << timeout_ms;
  }
}

TEST_F(SandboxedProcess, KillOfAnExitedChildIsHarmless) {
  auto process = start("exit 5", true);
  ASSERT_TRUE(process);
  EXPECT_EQ(process->wait().value(), 5);
  EXPECT_TRUE(process->kill());
  EXPECT_TRUE(process->kill_for_timeout());
  EXPECT_EQ(process->try_wait().value(), 5);
}

}  // namespace
