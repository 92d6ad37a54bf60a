#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "kost_common/interruptible_reader.hpp"
#include "kost_common/sandbox_process.hpp"
#include "kost_common/unix_proxy_coordinator.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/posix/unique_fd.hpp"

namespace seatbelt_common::seatbelt_runner {

using kost_common::interruptible_reader::InterruptibleReader;
using kost_common::interruptible_reader::ReadCanceller;
using kost_common::sandbox_process::NativeStdio;
using kost_common::sandbox_process::ProcessError;
using kost_common::unix_proxy_coordinator::UnixProxyCoordinator;

// A started child: its pid and, once reaped, its raw wait status (kept so
// the pid is never waited for or signalled after it may have been reused).
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  pid_t pid() const { return pid_; }
  // The raw wait status once the child has ended; never blocks.
  support::Result<std::optional<int>, ProcessError> try_wait();
  // Blocks until the child has ended.
  support::Result<int, ProcessError> wait();

 private:
  pid_t pid_;
  std::optional<int> status_;
};

// The exit status of a normal exit (0-255), -1 when a signal ended it.
std::int32_t exit_code_of(int wait_status);

// SIGKILL to the child, then to its process group; EPERM and ESRCH are
// not failures.
support::Result<void, ProcessError> group_kill(pid_t pid);

// The outcome of a wait with an optional time-out. Interrupted: the runner
// received a termination signal (support::posix::termination_signals).
struct DeadlinePassed {};
struct Interrupted {
  int signal;
};
using TimedWait = std::variant<int, ProcessError, DeadlinePassed, Interrupted>;

// Polls with steps of 1, 2, 4, ... ms up to 50 ms; without a time-out it
// blocks, unless termination signals are caught, which it then watches for.
// An exit seen in the last poll wins over the deadline and a signal.
TimedWait wait_with_timeout(ChildProcess& child, std::optional<std::chrono::milliseconds> timeout);

// A thread that reads `reader` to its end and throws the bytes away.
std::thread spawn_discard(std::unique_ptr<InterruptibleReader> reader);
void join_discard(std::thread& thread);

// The running sandboxed command of a Seatbelt run.
class SeatbeltSandboxProcess final : public kost_common::sandbox_process::SandboxProcess {
 public:
  struct Parts {
    std::vector<support::posix::TempFile> temp_files;
    UnixProxyCoordinator coordinator;
    pid_t pid = -1;
    std::optional<std::chrono::milliseconds> timeout;
    std::unique_ptr<InterruptibleReader> stdout_reader;
    std::unique_ptr<InterruptibleReader> stderr_reader;
    std::shared_ptr<ReadCanceller> stdout_canceller;
    std::shared_ptr<ReadCanceller> stderr_canceller;
    support::posix::UniqueFd stdin_pipe;
    // The child leads its own process group, so a kill takes the group.
    bool group_kill = false;
  };

  explicit SeatbeltSandboxProcess(Parts parts);
  // Kills a live child, reaps it and cleans up.
  ~SeatbeltSandboxProcess() override;
  SeatbeltSandboxProcess(const SeatbeltSandboxProcess&) = delete;
  SeatbeltSandboxProcess& operator=(const SeatbeltSandboxProcess&) = delete;

  support::Result<std::optional<NativeStdio>, ProcessError> take_native_stdio() override;
  std::unique_ptr<kost_common::sandbox_process::WriteStream> take_stdin() override;
  std::unique_ptr<kost_common::sandbox_process::ReadStream> take_stdout() override;
  std::unique_ptr<kost_common::sandbox_process::ReadStream> take_stderr() override;
  support::Result<std::optional<std::int32_t>, ProcessError> try_wait() override;
  std::uint32_t id() const override;
  support::Result<void, ProcessError> kill() override;
  support::Result<std::int32_t, ProcessError> wait() override;
  std::unique_ptr<kost_common::sandbox_process::StreamCloser> stdout_closer() override;
  std::unique_ptr<kost_common::sandbox_process::StreamCloser> stderr_closer() override;

  // Stops the test proxy and deletes the temporary files; repeatable.
  void run_cleanup();

  const UnixProxyCoordinator& coordinator() const { return parts_.coordinator; }
  bool group_kill_enabled() const { return parts_.group_kill; }

 private:
  support::Result<void, ProcessError> kill_child();

  Parts parts_;
  ChildProcess child_;
};

// Close-on-exec duplicates of the three streams, each -1 when absent;
// nothing when all are absent. On success the process's own stdin
// descriptor is closed and both readers are released.
support::Result<std::optional<NativeStdio>, ProcessError> duplicate_and_take_native_stdio(
    support::posix::UniqueFd& stdin_pipe, std::unique_ptr<InterruptibleReader>& stdout_reader,
    std::unique_ptr<InterruptibleReader>& stderr_reader);

}  // namespace seatbelt_common::seatbelt_runner
