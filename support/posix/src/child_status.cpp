#include "support/posix/child_status.hpp"

#include <sys/wait.h>

#include <cerrno>

namespace support::posix {

support::Result<int, int> wait_for_exit(pid_t pid) {
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) return status;
    if (errno != EINTR) return std::unexpected(errno);
  }
}

support::Result<std::optional<int>, int> check_exit(pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return status;
    if (got == 0) return std::nullopt;
    if (errno != EINTR) return std::unexpected(errno);
  }
}

}  // namespace support::posix
