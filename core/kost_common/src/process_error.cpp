#include "kost_common/process_error.hpp"

#include <cerrno>
#include <utility>

#include "support/text/os_error.hpp"

namespace kost_common::sandbox_process {

ProcessError ProcessError::from_errno(int errnum) {
  return ProcessError{errnum == ETIMEDOUT ? Kind::timed_out : Kind::other, support::text::os_error_text(errnum),
                      errnum};
}

ProcessError ProcessError::other(std::string message) { return ProcessError{Kind::other, std::move(message), {}}; }

ProcessError ProcessError::timed_out(std::string message) {
  return ProcessError{Kind::timed_out, std::move(message), {}};
}

bool ProcessError::is_timeout() const { return kind == Kind::timed_out || os_error == ETIMEDOUT; }

}  // namespace kost_common::sandbox_process
