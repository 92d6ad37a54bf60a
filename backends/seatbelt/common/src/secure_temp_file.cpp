#include "seatbelt_common/secure_temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/posix/temp_paths.hpp"

namespace seatbelt_common::seatbelt_runner {

using kost_common::sandbox_process::ProcessError;

namespace {

support::Result<std::uint64_t, ProcessError> random_u64() {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return support::Unexpected(ProcessError::from_errno(errno));
  unsigned char bytes[8];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int errnum = n < 0 ? errno : EIO;
      close(fd);
      return support::Unexpected(ProcessError::from_errno(errnum));
    }
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];  // little-endian
  return value;
}

}  // namespace

support::Result<std::string, ProcessError> write_secure_temp_file(std::string_view prefix, std::string_view bytes,
                                                                  mode_t mode) {
  std::string dir = support::posix::temp_directory();
  if (!dir.ends_with('/')) dir += '/';
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto random = random_u64();
    if (!random) return support::Unexpected(std::move(random.error()));
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(*random));
    std::string path = dir + std::string(prefix) + digits;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return support::Unexpected(ProcessError::from_errno(errno));
    }
    while (!bytes.empty()) {
      ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int errnum = errno;
        close(fd);
        return support::Unexpected(ProcessError::from_errno(errnum));
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    close(fd);
    return path;
  }
  return support::Unexpected(ProcessError::other("failed to create unique temp file after 8 attempts"));
}

}  // namespace seatbelt_common::seatbelt_runner
