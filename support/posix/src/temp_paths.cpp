#include "support/posix/temp_paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace support::posix {

std::string temp_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

support::Result<void, int> TempFile::rename_to(std::string new_path) {
  if (std::rename(path_.c_str(), new_path.c_str()) != 0) return std::unexpected(errno);
  path_ = std::move(new_path);
  return {};
}

std::string TempFile::keep() { return std::exchange(path_, {}); }

void TempFile::remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

support::Result<TempDir, int> TempDir::create(std::string_view prefix) {
  std::string pattern = temp_directory();
  if (!pattern.ends_with('/')) pattern += '/';
  pattern.append(prefix).append("XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(errno);
  return TempDir(std::move(pattern));
}

std::string TempDir::keep() { return std::exchange(path_, {}); }

void TempDir::remove() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  path_.clear();
}

}  // namespace support::posix
