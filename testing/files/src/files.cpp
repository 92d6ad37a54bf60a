#include "test_support/files.hpp"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "support/posix/io.hpp"

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
  return support::posix::read_file(path.string()).value_or("");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
