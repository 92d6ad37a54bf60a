#include "seatbelt_common/secure_temp_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/posix/io.hpp"
#include "support/posix/unique_fd.hpp"

namespace seatbelt_common::seatbelt_runner {

using kost_common::sandbox_process::ProcessError;

namespace {

support::Unexpected<ProcessError> os_failure(int errnum) {
  return support::Unexpected(ProcessError::from_errno(errnum));
}

support::Result<std::uint64_t, ProcessError> random_u64() {
  auto source = support::posix::open_fd("/dev/urandom", O_RDONLY);
  if (!source) return os_failure(source.error());
  char bytes[8];
  auto got = support::posix::read_full(source->get(), bytes);
  if (!got) return os_failure(got.error());
  if (*got != sizeof bytes) return os_failure(EIO);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);  // little-endian
  return value;
}

}  // namespace

support::Result<support::posix::TempFile, ProcessError> write_secure_temp_file(std::string_view prefix,
                                                                               std::string_view bytes, mode_t mode) {
  std::string dir = support::posix::temp_directory();
  if (!dir.ends_with('/')) dir += '/';
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto random = random_u64();
    if (!random) return support::Unexpected(std::move(random.error()));
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(*random));
    std::string path = dir + std::string(prefix) + digits;
    auto fd = support::posix::open_fd(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!fd) {
      if (fd.error() == EEXIST) continue;
      return os_failure(fd.error());
    }
    support::posix::TempFile file(std::move(path));
    if (auto written = support::posix::write_all(fd->get(), bytes); !written) return os_failure(written.error());
    return file;
  }
  return support::Unexpected(ProcessError::other("failed to create unique temp file after 8 attempts"));
}

}  // namespace seatbelt_common::seatbelt_runner
