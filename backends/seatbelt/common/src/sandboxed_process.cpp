#include "seatbelt_common/sandboxed_process.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "support/posix/child_status.hpp"
#include "support/posix/io.hpp"
#include "support/posix/termination_signals.hpp"

namespace seatbelt_common::seatbelt_runner {

namespace termination_signals = support::posix::termination_signals;

namespace {

using kost_common::Logger;
using kost_common::interruptible_reader::CancellerHandle;

support::Unexpected<ProcessError> os_failure(int errnum) {
  return support::Unexpected(ProcessError::from_errno(errnum));
}

// The write end of the child's stdin pipe; closing it ends the child's input.
class PipeWriter final : public kost_common::sandbox_process::WriteStream {
 public:
  explicit PipeWriter(support::posix::UniqueFd fd) : fd_(std::move(fd)) {}

  // A child that no longer reads makes this fail with EPIPE, without the
  // SIGPIPE that would end the runner.
  support::Result<std::size_t, ProcessError> write(std::span<const char> bytes) override {
    auto sent = support::posix::write_some_to_pipe(fd_.get(), std::string_view(bytes.data(), bytes.size()));
    if (!sent) return os_failure(sent.error());
    return *sent;
  }

 private:
  support::posix::UniqueFd fd_;
};

}  // namespace

support::Result<std::optional<int>, ProcessError> ChildProcess::try_wait() {
  if (status_) return status_;
  auto checked = support::posix::check_exit(pid_);
  if (!checked) return os_failure(checked.error());
  status_ = *checked;
  return status_;
}

support::Result<int, ProcessError> ChildProcess::wait() {
  if (status_) return *status_;
  auto status = support::posix::wait_for_exit(pid_);
  if (!status) return os_failure(status.error());
  status_ = *status;
  return *status;
}

std::int32_t exit_code_of(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

support::Result<void, ProcessError> group_kill(pid_t pid) {
  for (pid_t target : {pid, -pid}) {
    if (::kill(target, SIGKILL) != 0 && errno != EPERM && errno != ESRCH) return os_failure(errno);
  }
  return {};
}

TimedWait wait_with_timeout(ChildProcess& child, std::optional<std::chrono::milliseconds> timeout) {
  if (!timeout && !termination_signals::catching()) {
    auto status = child.wait();
    if (!status) return std::move(status.error());
    return *status;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  std::chrono::milliseconds step{1};
  for (;;) {
    auto checked = child.try_wait();
    if (!checked) return std::move(checked.error());
    if (*checked) return **checked;
    if (const int signal = termination_signals::received()) return Interrupted{signal};
    auto now = Clock::now();
    if (now >= deadline) return DeadlinePassed{};
    termination_signals::sleep_until_signal_or_child_exit(
        std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(step, deadline - now)));
    step = std::min(step * 2, std::chrono::milliseconds{50});
  }
}

std::thread spawn_discard(std::unique_ptr<InterruptibleReader> reader) {
  // The reader's descriptors close when the thread's copy of it goes.
  return std::thread([reader = std::move(reader)]() mutable {
    std::array<char, 8192> sink;
    for (;;) {
      auto got = reader->read(sink);
      if (!got || *got == 0) break;
    }
    reader.reset();
  });
}

void join_discard(std::thread& thread) {
  if (thread.joinable()) thread.join();
}

support::Result<std::optional<NativeStdio>, ProcessError> duplicate_and_take_native_stdio(
    support::posix::UniqueFd& stdin_pipe, std::unique_ptr<InterruptibleReader>& stdout_reader,
    std::unique_ptr<InterruptibleReader>& stderr_reader) {
  const std::pair<const char*, int> sources[] = {
      {"stdin", stdin_pipe.get()},
      {"stdout", stdout_reader ? stdout_reader->source_fd() : -1},
      {"stderr", stderr_reader ? stderr_reader->source_fd() : -1},
  };
  support::posix::UniqueFd copies[3];
  for (int i = 0; i < 3; ++i) {
    if (sources[i].second < 0) continue;
    auto copy = support::posix::duplicate_fd(sources[i].second);
    if (!copy) {
      ProcessError error = ProcessError::from_errno(copy.error());
      error.message = std::string("failed to duplicate the ") + sources[i].first + " pipe: " + error.message;
      return support::Unexpected(std::move(error));
    }
    copies[i] = std::move(*copy);
  }
  if (!copies[0] && !copies[1] && !copies[2]) return std::nullopt;
  stdin_pipe.reset();
  stdout_reader.reset();
  stderr_reader.reset();
  // From here the receiver owns the copies.
  return NativeStdio{copies[0].release(), copies[1].release(), copies[2].release()};
}

SeatbeltSandboxProcess::SeatbeltSandboxProcess(Parts parts) : parts_(std::move(parts)), child_(parts_.pid) {}

SeatbeltSandboxProcess::~SeatbeltSandboxProcess() {
  auto checked = child_.try_wait();
  if (checked && !*checked) {
    (void)kill_child();
  }
  (void)child_.wait();
  run_cleanup();
}

support::Result<std::optional<NativeStdio>, ProcessError> SeatbeltSandboxProcess::take_native_stdio() {
  auto taken = duplicate_and_take_native_stdio(parts_.stdin_pipe, parts_.stdout_reader, parts_.stderr_reader);
  if (taken && *taken) {
    parts_.stdout_canceller.reset();
    parts_.stderr_canceller.reset();
  }
  return taken;
}

std::unique_ptr<kost_common::sandbox_process::WriteStream> SeatbeltSandboxProcess::take_stdin() {
  if (!parts_.stdin_pipe) return nullptr;
  return std::make_unique<PipeWriter>(std::move(parts_.stdin_pipe));
}

std::unique_ptr<kost_common::sandbox_process::ReadStream> SeatbeltSandboxProcess::take_stdout() {
  return std::move(parts_.stdout_reader);
}

std::unique_ptr<kost_common::sandbox_process::ReadStream> SeatbeltSandboxProcess::take_stderr() {
  return std::move(parts_.stderr_reader);
}

support::Result<std::optional<std::int32_t>, ProcessError> SeatbeltSandboxProcess::try_wait() {
  auto checked = child_.try_wait();
  if (!checked) return support::Unexpected(std::move(checked.error()));
  if (!*checked) return std::nullopt;
  return exit_code_of(**checked);
}

std::uint32_t SeatbeltSandboxProcess::id() const { return static_cast<std::uint32_t>(child_.pid()); }

support::Result<void, ProcessError> SeatbeltSandboxProcess::kill() { return kill_child(); }

support::Result<void, ProcessError> SeatbeltSandboxProcess::kill_child() {
  auto checked = child_.try_wait();
  if (!checked) return support::Unexpected(std::move(checked.error()));
  if (*checked) return {};
  if (parts_.group_kill) return group_kill(child_.pid());
  if (::kill(child_.pid(), SIGKILL) != 0) return os_failure(errno);
  return {};
}

support::Result<std::int32_t, ProcessError> SeatbeltSandboxProcess::wait() {
  parts_.stdin_pipe.reset();

  // Output nobody reads is drained so the child cannot block on a full pipe.
  // A drain that cannot start drops its pipe instead: the child then gets
  // EPIPE rather than waiting forever.
  std::thread drains[2];
  std::unique_ptr<InterruptibleReader>* readers[2] = {&parts_.stdout_reader, &parts_.stderr_reader};
  for (int i = 0; i < 2; ++i) {
    if (!*readers[i]) continue;
    try {
      drains[i] = spawn_discard(std::move(*readers[i]));
    } catch (const std::system_error&) {
      readers[i]->reset();
    }
  }

  support::Result<std::int32_t, ProcessError> result = 0;
  TimedWait waited = wait_with_timeout(child_, parts_.timeout);
  if (const int* status = std::get_if<int>(&waited)) {
    result = exit_code_of(*status);
  } else {
    auto checked = child_.try_wait();
    if (checked && !*checked) (void)kill_child();
    (void)child_.wait();
    if (const ProcessError* error = std::get_if<ProcessError>(&waited)) {
      result = support::Unexpected(ProcessError::other("wait failed: " + error->display()));
    } else if (const Interrupted* interrupted = std::get_if<Interrupted>(&waited)) {
      // Ended as a time-out ends it; the entry point exits for the signal.
      result = support::Unexpected(
          ProcessError::other("Seatbelt: runner received signal " + std::to_string(interrupted->signal)));
    } else {
      result = support::Unexpected(ProcessError::timed_out("Seatbelt: process timed out"));
    }
  }

  const std::shared_ptr<ReadCanceller>* cancellers[2] = {&parts_.stdout_canceller, &parts_.stderr_canceller};
  for (int i = 0; i < 2; ++i) {
    if (!drains[i].joinable()) continue;
    if (*cancellers[i]) (*cancellers[i])->close();
    join_discard(drains[i]);
  }
  run_cleanup();
  return result;
}

std::unique_ptr<kost_common::sandbox_process::StreamCloser> SeatbeltSandboxProcess::stdout_closer() {
  if (!parts_.stdout_canceller) return nullptr;
  return std::make_unique<CancellerHandle>(parts_.stdout_canceller);
}

std::unique_ptr<kost_common::sandbox_process::StreamCloser> SeatbeltSandboxProcess::stderr_closer() {
  if (!parts_.stderr_canceller) return nullptr;
  return std::make_unique<CancellerHandle>(parts_.stderr_canceller);
}

void SeatbeltSandboxProcess::run_cleanup() {
  Logger discarded;
  parts_.coordinator.stop(discarded);
  parts_.temp_files.clear();
}

}  // namespace seatbelt_common::seatbelt_runner
