// Stand-in for the system's open command, for the one use this machine
// needs: `open [-n] [-W] -a Terminal file.command ...` runs each .command
// file in a new session, as Terminal runs one in a new window, and with -W
// waits until they have ended. Like the real command it reports whether the
// launch worked, not the script's own status.

#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/posix/child_status.hpp"

namespace {

int usage() {
  std::cerr << "usage: open [-n] [-W] -a Terminal file.command ...\n";
  return 1;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

int main(int argc, char** argv) {
  bool wait_for_exit = false;
  std::string application;
  std::vector<std::string> files;
  for (int index = 1; index < argc; ++index) {
    std::string_view argument = argv[index];
    if (argument == "-n") continue;
    if (argument == "-W") {
      wait_for_exit = true;
    } else if (argument == "-a") {
      if (index + 1 >= argc) return usage();
      application = argv[++index];
    } else if (!argument.empty() && argument[0] == '-') {
      return usage();
    } else {
      files.emplace_back(argument);
    }
  }
  if (files.empty()) return usage();
  if (application != "Terminal" && application != "Terminal.app") {
    std::cerr << "Unable to find application named '" << application << "'\n";
    return 1;
  }
  for (const std::string& file : files) {
    if (!ends_with(file, ".command") || access(file.c_str(), X_OK) != 0) {
      std::cerr << "The file " << file << " cannot be run by Terminal.\n";
      return 1;
    }
  }

  std::vector<pid_t> started;
  for (const std::string& file : files) {
    pid_t pid = fork();
    if (pid < 0) {
      std::cerr << "open: " << std::strerror(errno) << "\n";
      return 1;
    }
    if (pid == 0) {
      // A new Terminal window starts with nothing of the caller's but the
      // session it makes.
      syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
      setsid();
      execl(file.c_str(), file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    started.push_back(pid);
  }
  if (wait_for_exit) {
    for (pid_t pid : started) (void)support::posix::wait_for_exit(pid);
  }
  return 0;
}
