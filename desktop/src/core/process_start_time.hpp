#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "platform/process_info.hpp"

namespace deskpilot {

// A process's start time as the kernel reports it; a pid whose start time
// changed was reused by another process.
struct ProcessStartTime {
  std::uint64_t seconds = 0;
  std::uint64_t microseconds = 0;

  // The start time of a running process, or nothing.
  static std::optional<ProcessStartTime> read(platform::ProcessInfo& processes, pid_t pid);

  friend bool operator==(const ProcessStartTime&, const ProcessStartTime&) = default;
};

// Whether the process running under the pid is the one that started at
// `recorded`; false when none runs or its start time cannot be read.
bool isSameProcess(platform::ProcessInfo& processes, pid_t pid, const ProcessStartTime& recorded);

}  // namespace deskpilot
