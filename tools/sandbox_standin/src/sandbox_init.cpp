#include <fcntl.h>
#include <sandbox.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "sandbox_standin/profile_syntax.hpp"
#include "support/posix/io.hpp"
#include "support/posix/unique_fd.hpp"

namespace {

// Tests follow where and how often the sandbox was applied: with
// SANDBOX_STANDIN_TRACE naming a file, every call appends one line with the
// calling process and its executable (which tells the child before exec
// from anything else). Stack buffers only, as this runs between fork and
// exec.
void trace_call(bool accepted) {
  const char* path = std::getenv("SANDBOX_STANDIN_TRACE");
  if (path == nullptr || *path == '\0') return;
  char exe[512];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[length < 0 ? 0 : length] = '\0';
  char line[640];
  int used = std::snprintf(line, sizeof line, "sandbox_init pid=%ld exe=%s result=%s\n", static_cast<long>(getpid()),
                           exe, accepted ? "applied" : "refused");
  if (used <= 0) return;
  auto fd = support::posix::open_fd(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (!fd) return;
  const std::size_t size =
      static_cast<std::size_t>(used) < sizeof line ? static_cast<std::size_t>(used) : sizeof line - 1;
  (void)support::posix::write_all(fd->get(), std::string_view(line, size));
}

}  // namespace

extern "C" int sandbox_init(const char* profile, uint64_t flags, char** errorbuf) {
  char reason[256];
  bool accepted = false;
  if (flags != 0) {
    std::snprintf(reason, sizeof reason, "unsupported flags %llu; only profile text (0) is supported",
                  static_cast<unsigned long long>(flags));
  } else {
    accepted = sandbox_standin::check_profile_syntax(profile, reason, sizeof reason);
  }
  trace_call(accepted);
  if (accepted) return 0;
  if (errorbuf != nullptr) *errorbuf = strdup(reason);
  errno = EINVAL;
  return -1;
}

extern "C" void sandbox_free_error(char* errorbuf) { std::free(errorbuf); }
