#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace seatbelt_common::file_query {

// What the profile builder needs to know about one file system entry.
struct FileStatus {
  std::uint32_t owner_uid = 0;
  std::uint32_t mode = 0;  // permission bits and file type, as st_mode
  bool is_symlink = false;
  bool is_directory = false;
};

// The file system queries behind the trust checks of the developer
// directory. Tests present ownership and permission cases through their own
// implementation; every query answers nothing when it fails.
class FileQuery {
 public:
  virtual ~FileQuery() = default;
  // The entry itself; a symbolic link is not followed.
  virtual std::optional<FileStatus> status_no_follow(const std::string& path) const = 0;
  // The entry after following symbolic links.
  virtual std::optional<FileStatus> status(const std::string& path) const = 0;
  // The target text of a symbolic link, read once and not resolved.
  virtual std::optional<std::string> read_link(const std::string& path) const = 0;
};

// Asks the running system.
class SystemFileQuery final : public FileQuery {
 public:
  std::optional<FileStatus> status_no_follow(const std::string& path) const override;
  std::optional<FileStatus> status(const std::string& path) const override;
  std::optional<std::string> read_link(const std::string& path) const override;
};

}  // namespace seatbelt_common::file_query
