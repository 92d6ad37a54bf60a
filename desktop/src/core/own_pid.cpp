#include "core/own_pid.hpp"

#include <unistd.h>

namespace deskpilot {

pid_t ownPid() {
  static const pid_t pid = getpid();
  return pid;
}

}  // namespace deskpilot
