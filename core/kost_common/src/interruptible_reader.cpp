#include "kost_common/interruptible_reader.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kost_common::interruptible_reader {

ReadCanceller::~ReadCanceller() {
  if (write_fd_ >= 0) ::close(write_fd_);
}

void ReadCanceller::close() {
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  const char byte = 0;
  // Non-blocking: a full channel already wakes the reader. A reader that
  // has gone makes this fail quietly instead of raising SIGPIPE.
  ssize_t ignored = ::send(write_fd_, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
}

support::Result<std::unique_ptr<InterruptibleReader>, ProcessError> InterruptibleReader::create(int fd) {
  auto fail = [fd](int errnum, int a = -1, int b = -1) {
    ::close(fd);
    if (a >= 0) ::close(a);
    if (b >= 0) ::close(b);
    return support::Unexpected(ProcessError::from_errno(errnum));
  };
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return fail(errno);
  // A socket pair rather than a pipe, so that a late cancel after the
  // reader has gone cannot raise SIGPIPE in the runner.
  int cancel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, cancel) != 0) return fail(errno);
  int write_flags = fcntl(cancel[1], F_GETFL);
  if (write_flags < 0 || fcntl(cancel[1], F_SETFL, write_flags | O_NONBLOCK) < 0) return fail(errno, cancel[0], cancel[1]);
  auto canceller = std::make_shared<ReadCanceller>(cancel[1]);
  return std::unique_ptr<InterruptibleReader>(new InterruptibleReader(fd, cancel[0], std::move(canceller)));
}

InterruptibleReader::~InterruptibleReader() {
  ::close(source_fd_);
  ::close(cancel_read_fd_);
}

support::Result<std::size_t, ProcessError> InterruptibleReader::read(std::span<char> buffer) {
  if (buffer.empty()) return 0;
  if (canceller_->cancelled()) return 0;
  for (;;) {
    pollfd fds[2] = {{source_fd_, POLLIN, 0}, {cancel_read_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return support::Unexpected(ProcessError::from_errno(errno));
    }
    // Cancellation wins over data still waiting in the source.
    if (canceller_->cancelled() || fds[1].revents != 0) return 0;
    if (fds[0].revents == 0) continue;
    ssize_t got = ::read(source_fd_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN || errno == EINTR) continue;
    return support::Unexpected(ProcessError::from_errno(errno));
  }
}

support::Result<int, ProcessError> InterruptibleReader::try_clone_owned_fd() const {
  int copy = fcntl(source_fd_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return support::Unexpected(ProcessError::from_errno(errno));
  return copy;
}

support::Result<WrappedPipe, ProcessError> wrap_pipe(int fd) {
  if (fd < 0) return WrappedPipe{};
  auto reader = InterruptibleReader::create(fd);
  if (!reader) return support::Unexpected(std::move(reader.error()));
  std::shared_ptr<ReadCanceller> canceller = (*reader)->canceller();
  return WrappedPipe{std::move(*reader), std::move(canceller)};
}

}  // namespace kost_common::interruptible_reader
