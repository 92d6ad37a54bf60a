#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform {

// proc_pidinfo flavor of the BSD process information record.
inline constexpr int PROC_PIDTBSDINFO = 3;
inline constexpr int MAXCOMLEN = 16;

// The BSD process information record, laid out as the kernel writes it.
struct ProcBsdInfo {
  std::uint32_t pbi_flags;
  std::uint32_t pbi_status;
  std::uint32_t pbi_xstatus;
  std::uint32_t pbi_pid;
  std::uint32_t pbi_ppid;
  std::uint32_t pbi_uid;
  std::uint32_t pbi_gid;
  std::uint32_t pbi_ruid;
  std::uint32_t pbi_rgid;
  std::uint32_t pbi_svuid;
  std::uint32_t pbi_svgid;
  std::uint32_t rfu_1;
  char pbi_comm[MAXCOMLEN];
  char pbi_name[2 * MAXCOMLEN];
  std::uint32_t pbi_nfiles;
  std::uint32_t pbi_pgid;
  std::uint32_t pbi_pjobc;
  std::uint32_t e_tdev;
  std::uint32_t e_tpgid;
  std::int32_t pbi_nice;
  std::uint64_t pbi_start_tvsec;
  std::uint64_t pbi_start_tvusec;
};
static_assert(sizeof(ProcBsdInfo) == 136);

// Process services: uptime, sleeping and kernel process information.
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;

  // NSProcessInfo.systemUptime, in seconds.
  virtual double systemUptime() = 0;

  // NSThread sleepForTimeInterval: the calling thread waits this many
  // seconds of uptime.
  virtual void sleepFor(double seconds) = 0;

  // proc_pidinfo: the number of bytes written, or 0 (errno set) on failure.
  virtual int procPidInfo(pid_t pid, int flavor, std::uint64_t arg, void* buffer, int bufferSize) = 0;
};

}  // namespace platform
