#include "kost_common/interruptible_reader.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "support/posix/io.hpp"

namespace kost_common::interruptible_reader {

namespace {

support::Unexpected<ProcessError> os_failure(int errnum) {
  return support::Unexpected(ProcessError::from_errno(errnum));
}

}  // namespace

void ReadCanceller::close() {
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  const char byte = 0;
  // Non-blocking: a full channel already wakes the reader. A reader that
  // has gone makes this fail quietly instead of raising SIGPIPE.
  ssize_t ignored = ::send(write_fd_.get(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
}

support::Result<std::unique_ptr<InterruptibleReader>, ProcessError> InterruptibleReader::create(
    support::posix::UniqueFd fd) {
  if (auto switched = support::posix::set_nonblocking(fd.get()); !switched) return os_failure(switched.error());
  // A socket pair rather than a pipe, so that a late cancel after the
  // reader has gone cannot raise SIGPIPE in the runner.
  auto cancel = support::posix::make_socket_pair();
  if (!cancel) return os_failure(cancel.error());
  if (auto switched = support::posix::set_nonblocking(cancel->write.get()); !switched) {
    return os_failure(switched.error());
  }
  auto canceller = std::make_shared<ReadCanceller>(std::move(cancel->write));
  return std::unique_ptr<InterruptibleReader>(
      new InterruptibleReader(std::move(fd), std::move(cancel->read), std::move(canceller)));
}

support::Result<std::size_t, ProcessError> InterruptibleReader::read(std::span<char> buffer) {
  if (buffer.empty()) return 0;
  if (canceller_->cancelled()) return 0;
  for (;;) {
    pollfd fds[2] = {{source_fd_.get(), POLLIN, 0}, {cancel_read_fd_.get(), POLLIN, 0}};
    if (auto polled = support::posix::poll_fds(fds, -1); !polled) return os_failure(polled.error());
    // Cancellation wins over data still waiting in the source.
    if (canceller_->cancelled() || fds[1].revents != 0) return 0;
    if (fds[0].revents == 0) continue;
    auto got = support::posix::read_some(source_fd_.get(), buffer);
    if (got) return *got;
    if (got.error() != EAGAIN) return os_failure(got.error());
  }
}

support::Result<support::posix::UniqueFd, ProcessError> InterruptibleReader::try_clone_owned_fd() const {
  auto copy = support::posix::duplicate_fd(source_fd_.get());
  if (!copy) return os_failure(copy.error());
  return std::move(*copy);
}

support::Result<WrappedPipe, ProcessError> wrap_pipe(support::posix::UniqueFd fd) {
  if (!fd) return WrappedPipe{};
  auto reader = InterruptibleReader::create(std::move(fd));
  if (!reader) return support::Unexpected(std::move(reader.error()));
  std::shared_ptr<ReadCanceller> canceller = (*reader)->canceller();
  return WrappedPipe{std::move(*reader), std::move(canceller)};
}

}  // namespace kost_common::interruptible_reader
