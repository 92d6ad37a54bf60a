#include "seatbelt_common/file_query.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace seatbelt_common::file_query {
namespace {

FileStatus from_stat(const struct stat& info) {
  return FileStatus{static_cast<std::uint32_t>(info.st_uid), static_cast<std::uint32_t>(info.st_mode),
                    S_ISLNK(info.st_mode), S_ISDIR(info.st_mode)};
}

// A C path cannot carry a NUL byte; such a text names nothing.
bool holds_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

std::optional<FileStatus> SystemFileQuery::status_no_follow(const std::string& path) const {
  struct stat info {};
  if (holds_nul(path) || ::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return from_stat(info);
}

std::optional<FileStatus> SystemFileQuery::status(const std::string& path) const {
  struct stat info {};
  if (holds_nul(path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return from_stat(info);
}

std::optional<std::string> SystemFileQuery::read_link(const std::string& path) const {
  if (holds_nul(path)) return std::nullopt;
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    // A full buffer may have cut the target; read again with more room.
    if (static_cast<std::size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace seatbelt_common::file_query
