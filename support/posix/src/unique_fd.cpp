#include "support/posix/unique_fd.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace support::posix {

void UniqueFd::reset(int fd) noexcept {
  // Linux and macOS release the descriptor even when close reports EINTR, so
  // it is never retried.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

support::Result<void, int> UniqueFd::close() noexcept {
  if (::close(release()) != 0) return std::unexpected(errno);
  return {};
}

support::Result<Pipe, int> make_pipe(int extra_flags) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | extra_flags) != 0) return std::unexpected(errno);
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

support::Result<Pipe, int> make_socket_pair() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::unexpected(errno);
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

support::Result<UniqueFd, int> open_fd(const char* path, int flags, mode_t mode) {
  for (;;) {
    const int fd = ::open(path, flags | O_CLOEXEC, mode);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

support::Result<UniqueFd, int> duplicate_fd(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return std::unexpected(errno);
  return UniqueFd(copy);
}

support::Result<void, int> set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return std::unexpected(errno);
  return {};
}

}  // namespace support::posix
