#pragma once

#include <sys/types.h>

namespace deskpilot {

// This process's id, taken once on first use.
pid_t ownPid();

}  // namespace deskpilot
