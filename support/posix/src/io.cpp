#include "support/posix/io.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "support/posix/unique_fd.hpp"

namespace support::posix {

support::Result<std::size_t, int> read_some(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

support::Result<std::size_t, int> read_full(int fd, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto got = read_some(fd, buffer.subspan(filled));
    if (!got) return got;
    if (*got == 0) break;
    filled += *got;
  }
  return filled;
}

support::Result<std::string, int> read_to_end(int fd) {
  std::string text;
  char chunk[65536];
  for (;;) {
    auto got = read_some(fd, chunk);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return text;
    text.append(chunk, *got);
  }
}

support::Result<std::string, int> read_file(const std::string& path) {
  auto fd = open_fd(path.c_str(), O_RDONLY);
  if (!fd) return std::unexpected(fd.error());
  return read_to_end(fd->get());
}

support::Result<std::size_t, int> write_some(int fd, std::string_view bytes) {
  for (;;) {
    const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
    if (sent >= 0) return static_cast<std::size_t>(sent);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

support::Result<void, int> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto sent = write_some(fd, bytes);
    if (!sent) return std::unexpected(sent.error());
    if (*sent == 0) return std::unexpected(EIO);
    bytes.remove_prefix(*sent);
  }
  return {};
}

support::Result<std::size_t, int> write_some_to_pipe(int fd, std::string_view bytes) {
  // SIGPIPE is held back for the write, and the one the write raised is taken
  // away again before the mask is restored.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  auto sent = write_some(fd, bytes);
  if (!sent && sent.error() == EPIPE && !was_pending) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return sent;
}

support::Result<void, int> send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

support::Result<std::size_t, int> receive_some(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

support::Result<int, int> poll_fds(std::span<pollfd> fds, int timeout_ms) {
  for (;;) {
    const int ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout_ms);
    if (ready >= 0) return ready;
    if (errno != EINTR) return std::unexpected(errno);
  }
}

}  // namespace support::posix
