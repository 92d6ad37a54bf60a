#pragma once

#include <sys/types.h>

#include <optional>

#include "support/result.hpp"

// Waiting for child processes; the error is the errno value.
namespace support::posix {

// Blocks until `pid` has ended and reaps it; its raw wait status.
support::Result<int, int> wait_for_exit(pid_t pid);

// The raw wait status when `pid` has ended (it is then reaped), nothing while
// it runs. Never blocks.
support::Result<std::optional<int>, int> check_exit(pid_t pid);

}  // namespace support::posix
