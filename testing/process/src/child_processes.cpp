#include "test_support/child_processes.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/posix/io.hpp"

namespace test_support {
namespace {

struct ProcStat {
  pid_t pid = 0;
  std::string name;
  char state = 0;
  long parent = 0;
  long group = 0;
};

// Every process's stat line; processes that end meanwhile are passed over.
std::vector<ProcStat> processes() {
  std::vector<ProcStat> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    auto text = support::posix::read_file((entry.path() / "stat").string());
    if (!text) continue;
    // The command name sits in parentheses and may hold anything, ')' too.
    const std::size_t open = text->find('(');
    const std::size_t close = text->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text->size()) continue;
    ProcStat stat;
    stat.pid = static_cast<pid_t>(std::stol(text->substr(0, open)));
    stat.name = text->substr(open + 1, close - open - 1);
    std::istringstream(text->substr(close + 2)) >> stat.state >> stat.parent >> stat.group;
    found.push_back(std::move(stat));
  }
  return found;
}

}  // namespace

std::vector<ChildProcess> children() {
  std::vector<ChildProcess> found;
  for (ProcStat& stat : processes()) {
    if (stat.parent == getpid()) found.push_back(ChildProcess{stat.pid, std::move(stat.name), stat.state == 'Z'});
  }
  return found;
}

std::vector<pid_t> children_named(const std::string& name) {
  std::vector<pid_t> found;
  for (const ChildProcess& child : children()) {
    if (child.name == name) found.push_back(child.pid);
  }
  return found;
}

bool group_gone(pid_t pgid) {
  for (int i = 0; i < 200; ++i) {
    bool alive = false;
    for (const ProcStat& stat : processes()) {
      if (stat.group == pgid && stat.state != 'Z' && stat.state != 'X') alive = true;
    }
    if (!alive) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace test_support
