#include "platform/sim/file_manager.hpp"

namespace platform::sim {

namespace {

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void SimFileManager::reset() {
  std::scoped_lock lock(mutex_);
  directories_.clear();
}

void SimFileManager::setDirectory(const std::string& path, std::vector<std::string> entries) {
  std::scoped_lock lock(mutex_);
  directories_[withoutTrailingSlash(path)] = std::move(entries);
}

std::optional<std::vector<std::string>> SimFileManager::contentsOfDirectory(const std::string& path) {
  std::scoped_lock lock(mutex_);
  auto it = directories_.find(withoutTrailingSlash(path));
  if (it == directories_.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform::sim
