#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_manager.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

// The simulated file system: only the directories a test lists exist.
class SimFileManager final : public FileManager {
 public:
  void reset();
  // A directory and the names of its entries; a trailing "/" is ignored.
  void setDirectory(const std::string& path, std::vector<std::string> entries);

  std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> directories_;
};

}  // namespace platform::sim
