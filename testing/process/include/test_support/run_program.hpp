#pragma once

// Runs a program to its end for a test and keeps what it wrote.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RunResult {
  // The exit status; -1 when the program did not start or a signal ended it.
  int status = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  // Variables set for the program on top of this process's environment; an
  // inherited variable of the same name is replaced, not duplicated.
  std::vector<std::pair<std::string, std::string>> env;
  // Where the program starts; empty keeps this process's directory.
  std::filesystem::path working_directory;
};

// Runs `path` (a name without a slash is looked up in PATH) with `args` after
// argv[0], standard input from /dev/null, and waits for it. Both output
// streams are drained while it runs, so a chatty program cannot stall on a
// full pipe. A program that cannot be started is a test failure.
RunResult run_program(const std::string& path, const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace test_support
