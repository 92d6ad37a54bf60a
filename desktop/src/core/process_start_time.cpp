#include "core/process_start_time.hpp"

namespace deskpilot {

std::optional<ProcessStartTime> ProcessStartTime::read(platform::ProcessInfo& processes, pid_t pid) {
  platform::ProcBsdInfo info{};
  int size = processes.procPidInfo(pid, platform::PROC_PIDTBSDINFO, 0, &info, sizeof info);
  // Only a whole record with a start time counts.
  if (size != static_cast<int>(sizeof info) || info.pbi_start_tvsec == 0) return std::nullopt;
  return ProcessStartTime{info.pbi_start_tvsec, info.pbi_start_tvusec};
}

bool isSameProcess(platform::ProcessInfo& processes, pid_t pid, const ProcessStartTime& recorded) {
  auto started = ProcessStartTime::read(processes, pid);
  return started && *started == recorded;
}

}  // namespace deskpilot
