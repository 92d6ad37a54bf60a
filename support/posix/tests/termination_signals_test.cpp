#include "support/posix/termination_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace {

namespace termination_signals = support::posix::termination_signals;

using Handler = void (*)(int);

extern "C" void do_nothing(int) {}

// The disposition of `signal` now.
Handler disposition(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

// Sets the handler of `signal` for its lifetime, then restores the default.
class Disposition {
 public:
  Disposition(int signal, Handler handler) : signal_(signal) { std::signal(signal, handler); }
  ~Disposition() { std::signal(signal_, SIG_DFL); }
  Disposition(const Disposition&) = delete;
  Disposition& operator=(const Disposition&) = delete;

 private:
  int signal_;
};

TEST(TerminationSignals, TheFirstSignalIsKeptWakesTheSleepAndTheOldHandlersComeBack) {
  Disposition term(SIGTERM, do_nothing);
  {
    termination_signals::Catcher catcher;
    EXPECT_TRUE(termination_signals::catching());
    EXPECT_EQ(catcher.received(), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(catcher.received(), SIGTERM);
    EXPECT_EQ(termination_signals::received(), SIGTERM);
    // A signal already received cuts the sleep short.
    const auto started = std::chrono::steady_clock::now();
    termination_signals::sleep_until_signal_or_child_exit(std::chrono::minutes(1));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
  EXPECT_FALSE(termination_signals::catching());
  EXPECT_EQ(termination_signals::received(), 0);
  EXPECT_EQ(disposition(SIGTERM), do_nothing);
  EXPECT_EQ(disposition(SIGINT), SIG_DFL);

  // A new catcher starts from nothing received.
  termination_signals::Catcher again;
  EXPECT_EQ(again.received(), 0);
}

TEST(TerminationSignals, ASignalIgnoredBeforehandStaysIgnored) {
  // As under nohup: the caller asked for SIGHUP not to end it.
  Disposition hup(SIGHUP, SIG_IGN);
  {
    termination_signals::Catcher catcher;
    EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(catcher.received(), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(catcher.received(), SIGTERM);
  }
  EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
}

TEST(TerminationSignals, AChildThatEndsWakesTheSleepOnce) {
  termination_signals::Catcher catcher;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // Whether the child ends before or during the sleep, the sleep ends early.
  auto started = std::chrono::steady_clock::now();
  termination_signals::sleep_until_signal_or_child_exit(std::chrono::minutes(1));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(catcher.received(), 0);

  // The wake-up was used: the next sleep lasts its time instead of spinning.
  started = std::chrono::steady_clock::now();
  termination_signals::sleep_until_signal_or_child_exit(std::chrono::milliseconds(50));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(45));
}

TEST(TerminationSignals, SigchldComesBackAfterwardsAndAnIgnoredOneStaysIgnored) {
  {
    termination_signals::Catcher catcher;
    EXPECT_NE(disposition(SIGCHLD), SIG_DFL);
  }
  EXPECT_EQ(disposition(SIGCHLD), SIG_DFL);

  Disposition child(SIGCHLD, SIG_IGN);
  {
    termination_signals::Catcher catcher;
    EXPECT_EQ(disposition(SIGCHLD), SIG_IGN);
  }
  EXPECT_EQ(disposition(SIGCHLD), SIG_IGN);
}

}  // namespace
