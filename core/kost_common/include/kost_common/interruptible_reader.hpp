#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

#include "kost_common/process_error.hpp"
#include "kost_common/sandbox_process.hpp"
#include "support/posix/unique_fd.hpp"
#include "support/result.hpp"

// Reads of a child's output stream that another thread can interrupt: the
// reader polls its source together with a private cancel channel, and a
// canceller ends every blocked or later read as at end of stream.
namespace kost_common::interruptible_reader {

using sandbox_process::ProcessError;

// Shared by the reader and every closer handle given out for it.
class ReadCanceller final : public sandbox_process::StreamCloser {
 public:
  // Takes the write end of the cancel channel.
  explicit ReadCanceller(support::posix::UniqueFd write_fd) : write_fd_(std::move(write_fd)) {}
  ReadCanceller(const ReadCanceller&) = delete;
  ReadCanceller& operator=(const ReadCanceller&) = delete;

  // Sets the flag; the first call also wakes a blocked reader with one byte.
  void close() override;
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  support::posix::UniqueFd write_fd_;
  std::atomic<bool> cancelled_{false};
};

// A closer handle on a shared canceller; any number may exist.
class CancellerHandle final : public sandbox_process::StreamCloser {
 public:
  explicit CancellerHandle(std::shared_ptr<ReadCanceller> canceller) : canceller_(std::move(canceller)) {}
  void close() override { canceller_->close(); }

 private:
  std::shared_ptr<ReadCanceller> canceller_;
};

class InterruptibleReader final : public sandbox_process::ReadStream {
 public:
  // Takes `fd`, switching it to non-blocking.
  static support::Result<std::unique_ptr<InterruptibleReader>, ProcessError> create(support::posix::UniqueFd fd);

  InterruptibleReader(const InterruptibleReader&) = delete;
  InterruptibleReader& operator=(const InterruptibleReader&) = delete;

  // Zero bytes: end of stream, or cancelled.
  support::Result<std::size_t, ProcessError> read(std::span<char> buffer) override;

  // A close-on-exec duplicate of the source descriptor.
  support::Result<support::posix::UniqueFd, ProcessError> try_clone_owned_fd() const;

  int source_fd() const { return source_fd_.get(); }
  const std::shared_ptr<ReadCanceller>& canceller() const { return canceller_; }

 private:
  InterruptibleReader(support::posix::UniqueFd source_fd, support::posix::UniqueFd cancel_read_fd,
                      std::shared_ptr<ReadCanceller> canceller)
      : source_fd_(std::move(source_fd)),
        cancel_read_fd_(std::move(cancel_read_fd)),
        canceller_(std::move(canceller)) {}

  support::posix::UniqueFd source_fd_;
  support::posix::UniqueFd cancel_read_fd_;
  std::shared_ptr<ReadCanceller> canceller_;
};

struct WrappedPipe {
  std::unique_ptr<InterruptibleReader> reader;
  std::shared_ptr<ReadCanceller> canceller;
};

// No descriptor gives an empty pair; otherwise the reader and a second
// handle on its canceller.
support::Result<WrappedPipe, ProcessError> wrap_pipe(support::posix::UniqueFd fd);

}  // namespace kost_common::interruptible_reader
