#pragma once

// What became of the processes a test started, read from /proc.

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

struct ChildProcess {
  pid_t pid = 0;
  std::string name;     // the command name
  bool zombie = false;  // ended, waiting to be reaped
};

// Every child of this process, running or ended and not yet reaped.
std::vector<ChildProcess> children();

// Children of this process whose command name is `name`.
std::vector<pid_t> children_named(const std::string& name);

// True when no live process is left in group `pgid` (zombies waiting for a
// reaper do not count), checked for up to about a second.
bool group_gone(pid_t pgid);

}  // namespace test_support
