#pragma once

// Reading what a program under test wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The file's bytes as they are; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The text split at line feeds, without them.
std::vector<std::string> lines_of(const std::string& text);

// The names in a directory, sorted; empty when it cannot be read.
std::vector<std::string> entries(const std::filesystem::path& dir);

}  // namespace test_support
