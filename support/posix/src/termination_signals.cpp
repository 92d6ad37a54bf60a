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
// A self-pipe: the handler writes a byte so that a sleeping wait wakes at
// once. The handler sees only the raw write end.
std::optional<support::posix::Pipe> g_wake;
std::atomic<int> g_wake_write{-1};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void on_signal(int signal) {
  const int saved_errno = errno;
  int none = 0;
  g_received.compare_exchange_strong(none, signal);
  if (const int fd = g_wake_write.load(); fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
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
  g_catching = true;
}

Catcher::~Catcher() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_catching = false;
  g_wake_write = -1;
  g_wake.reset();
}

int Catcher::received() const { return g_received; }

bool catching() { return g_catching; }

int received() { return g_catching ? g_received.load() : 0; }

void sleep_unless_signalled(std::chrono::milliseconds duration) {
  if (!g_catching || !g_wake) {
    std::this_thread::sleep_for(duration);
    return;
  }
  pollfd wake{g_wake->read.get(), POLLIN, 0};
  static_cast<void>(support::posix::poll_fds(std::span(&wake, 1), static_cast<int>(duration.count())));
}

}  // namespace support::posix::termination_signals
