#pragma once

#include <poll.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "support/result.hpp"

// Reading and writing descriptors. An interrupted call (EINTR) is retried
// here and nowhere else; the error of every function is the errno value.
namespace support::posix {

// One read; 0 is the end of input.
support::Result<std::size_t, int> read_some(int fd, std::span<char> buffer);

// Reads until `buffer` is full or the input ends; the number of bytes read.
support::Result<std::size_t, int> read_full(int fd, std::span<char> buffer);

// Reads to the end of input.
support::Result<std::string, int> read_to_end(int fd);

// The whole content of the file at `path`.
support::Result<std::string, int> read_file(const std::string& path);

// One write; the number of bytes taken.
support::Result<std::size_t, int> write_some(int fd, std::string_view bytes);

// Writes every byte, continuing after partial writes. A write that takes
// nothing fails with EIO. Safe between fork and exec: it allocates nothing.
support::Result<void, int> write_all(int fd, std::string_view bytes);

// One write to a pipe whose reader may have gone: EPIPE comes back as an
// error without the SIGPIPE that would otherwise end the process (a SIGPIPE
// already pending for another reason stays pending).
support::Result<std::size_t, int> write_some_to_pipe(int fd, std::string_view bytes);

// Sends every byte on a socket without raising SIGPIPE.
support::Result<void, int> send_all(int fd, std::string_view bytes);

// One receive; 0 is the peer's end of sending.
support::Result<std::size_t, int> receive_some(int fd, std::span<char> buffer);

// poll(2); the number of ready descriptors, 0 when `timeout_ms` passed
// (-1 waits without limit). An interrupted wait starts again in full.
support::Result<int, int> poll_fds(std::span<pollfd> fds, int timeout_ms);

}  // namespace support::posix
