#pragma once

#include <sys/types.h>

#include <utility>

#include "support/result.hpp"

// Descriptors owned by values: whoever holds a UniqueFd closes it, on every
// path, exactly once.
namespace support::posix {

class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // -1 when nothing is held.
  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }

  // Hands the descriptor to the caller, who closes it from now on.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
  // Closes what is held (an error of close is of no use here) and takes `fd`.
  void reset(int fd = -1) noexcept;
  // Closes now and reports close's own error, which can mean written data
  // was lost. Nothing is held afterwards either way.
  support::Result<void, int> close() noexcept;

 private:
  int fd_ = -1;
};

// Both ends of a pipe or socket pair.
struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// A close-on-exec pipe; `extra_flags` adds O_NONBLOCK and the like. The error
// is the errno value, as for every function of this module.
support::Result<Pipe, int> make_pipe(int extra_flags = 0);

// A close-on-exec AF_UNIX stream socket pair.
support::Result<Pipe, int> make_socket_pair();

// open(2) with O_CLOEXEC added; an interrupted open is retried.
support::Result<UniqueFd, int> open_fd(const char* path, int flags, mode_t mode = 0);

// A close-on-exec duplicate of `fd`.
support::Result<UniqueFd, int> duplicate_fd(int fd);

// Adds O_NONBLOCK to the descriptor's status flags.
support::Result<void, int> set_nonblocking(int fd);

}  // namespace support::posix
