#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kost_common::sandbox_process {

// A failure of a sandboxed-process operation. A time-out is told apart by
// its kind (or by the system's ETIMEDOUT), never by its text.
struct ProcessError {
  enum class Kind : std::uint8_t { other, timed_out };

  Kind kind = Kind::other;
  std::string message;
  std::optional<int> os_error;  // errno, when the system reported it

  // The system's description and " (os error {n})"; ETIMEDOUT counts as a
  // time-out.
  static ProcessError from_errno(int errnum);
  static ProcessError other(std::string message);
  static ProcessError timed_out(std::string message);

  bool is_timeout() const;
  const std::string& display() const { return message; }

  bool operator==(const ProcessError&) const = default;
};

}  // namespace kost_common::sandbox_process
