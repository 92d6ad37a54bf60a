#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The file manager (NSFileManager).
class FileManager {
 public:
  virtual ~FileManager() = default;

  // contentsOfDirectoryAtPath:error: the names of the directory's entries, or
  // nothing when it cannot be listed.
  virtual std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) = 0;
};

}  // namespace platform
