#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "support/result.hpp"

// Temporary files and directories owned by values: the owner removes what it
// holds when it goes, on every path, unless it was told to keep it.
namespace support::posix {

// TMPDIR when set and not empty, else /tmp.
std::string temp_directory();

// A file this process created. Removal errors are ignored.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() { remove(); }
  TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Empty when nothing is held.
  const std::string& path() const { return path_; }

  // Renames the file; from then on the new name is owned. On failure the old
  // name still is. The error is the errno value.
  support::Result<void, int> rename_to(std::string new_path);

  // The file stays; its path is returned and nothing is owned any more.
  [[nodiscard]] std::string keep();

  // Removes the file now; nothing is owned afterwards.
  void remove();

 private:
  std::string path_;
};

// A directory this process created, removed with everything in it.
class TempDir {
 public:
  TempDir() = default;
  explicit TempDir(std::string path) : path_(std::move(path)) {}
  ~TempDir() { remove(); }
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // A new private (0700) directory "{prefix}XXXXXX" in temp_directory(), the
  // X's made unique. The error is the errno value.
  static support::Result<TempDir, int> create(std::string_view prefix);

  const std::string& path() const { return path_; }
  [[nodiscard]] std::string keep();
  void remove();

 private:
  std::string path_;
};

}  // namespace support::posix
