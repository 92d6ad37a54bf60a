#include "support/posix/termination_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <thread>

#include "support/posix/io.hpp"
#include "support/posix/unique_fd.hpp"

namespace support::posix::termination_signals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

static_assert(std::atomic<int>::is_always_lock_free, "the handler stores without a lock");
std::atomic<int> g_received{0};
std::atomic<bool> g_catching{false};
// A self-pipe: the handlers write a byte so that a sleeping wait wakes at
// once. The handlers see only the raw write end.
std::optional<support::posix::Pipe> g_wake;
std::atomic<int> g_wake_write{-1};
struct sigaction g_previous[std::size(kSignals)];
struct sigaction g_previous_child;

void wake_the_sleeper() {
  if (const int fd = g_wake_write.load(); fd >= 0) {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
}

extern "C" void on_signal(int signal) {
  const int saved_errno = errno;
  int none = 0;
  g_received.compare_exchange_strong(none, signal);
  wake_the_sleeper();
  errno = saved_errno;
}

extern "C" void on_child_exit(int) {
  const int saved_errno = errno;
  wake_the_sleeper();
  errno = saved_errno;
}

// Empties the non-blocking wake pipe, so that a wake-up is used once: a child
// that ends (another than the one waited for, say) must not turn every later
// sleep into a spin.
void drain(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

Catcher::Catcher() {
  g_received = 0;
  if (auto pipe = support::posix::make_pipe(O_NONBLOCK)) {
    g_wake = std::move(*pipe);
    g_wake_write = g_wake->write.get();
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Other system calls of the program go on as before; the wait watches the pipe.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &g_previous[i]);
    // One that the caller chose to ignore is left so.
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  // SA_NOCLDSTOP: a stopped or continued child has not ended.
  struct sigaction child_action = action;
  child_action.sa_handler = on_child_exit;
  child_action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, nullptr, &g_previous_child);
  if (g_previous_child.sa_handler != SIG_IGN) sigaction(SIGCHLD, &child_action, nullptr);
  g_catching = true;
}

Catcher::~Catcher() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  sigaction(SIGCHLD, &g_previous_child, nullptr);
  g_catching = false;
  g_wake_write = -1;
  g_wake.reset();
}

int Catcher::received() const { return g_received; }

bool catching() { return g_catching; }

int received() { return g_catching ? g_received.load() : 0; }

void sleep_until_signal_or_child_exit(std::chrono::milliseconds duration) {
  if (!g_catching || !g_wake) {
    std::this_thread::sleep_for(duration);
    return;
  }
  pollfd wake{g_wake->read.get(), POLLIN, 0};
  auto ready = support::posix::poll_fds(std::span(&wake, 1), static_cast<int>(duration.count()));
  if (ready && *ready > 0) drain(wake.fd);
}

}  // namespace support::posix::termination_signals
