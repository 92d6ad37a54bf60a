#pragma once

// Shared by the launch tests: a private TMPDIR per test (so leftover
// temporary files and proxy directories show), an output directory for the
// commands to write into, and requests built directly.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kost_common/execution_request.hpp"

namespace launch_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Children of this process whose command name is `name`.
inline std::vector<pid_t> children_named(const std::string& name) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string stat = read_file(entry.path() / "stat");
    std::size_t open = stat.find('(');
    std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && stat.substr(open + 1, close - open - 1) == name) {
      found.push_back(static_cast<pid_t>(std::stol(stat.substr(0, open))));
    }
  }
  return found;
}

// True when no live process is left in group `pgid` (zombies waiting for a
// reaper do not count), checked for a bounded time.
inline bool group_gone(pid_t pgid) {
  for (int i = 0; i < 200; ++i) {
    bool alive = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string stat = read_file(entry.path() / "stat");
      std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      char state = 0;
      long ppid = 0;
      long group = 0;
      rest >> state >> ppid >> group;
      if (group == pgid && state != 'Z' && state != 'X') alive = true;
    }
    if (!alive) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class LaunchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/seatbelt_launch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    tmp_ = root_ / "tmp";
    out_ = root_ / "out";
    fs::create_directories(tmp_);
    fs::create_directories(out_);
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) saved_tmpdir_ = old;
    setenv("TMPDIR", tmp_.c_str(), 1);
  }

  void TearDown() override {
    if (saved_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(root_);
  }

  kost_common::models::ExecutionRequest request(const std::string& script) const {
    kost_common::models::ExecutionRequest r;
    r.script = script;
    r.working_directory = out_.string();
    return r;
  }

  std::string out(const std::string& name) const { return (out_ / name).string(); }

  fs::path root_;
  fs::path tmp_;
  fs::path out_;
  std::optional<std::string> saved_tmpdir_;
};

}  // namespace launch_test
