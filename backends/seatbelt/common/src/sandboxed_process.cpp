#include "seatbelt_common/sandboxed_process.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "kost_common/termination_signals.hpp"

namespace seatbelt_common::seatbelt_runner {

namespace termination_signals = kost_common::termination_signals;

namespace {

using kost_common::Logger;
using kost_common::interruptible_reader::CancellerHandle;

support::Unexpected<ProcessError> os_failure(int errnum) { return support::Unexpected(ProcessError::from_errno(errnum)); }

// The write end of the child's stdin pipe; closing it ends the child's input.
class PipeWriter final : public kost_common::sandbox_process::WriteStream {
 public:
  explicit PipeWriter(int fd) : fd_(fd) {}
  ~PipeWriter() override { close(fd_); }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

  // A child that no longer reads makes this fail with EPIPE; the SIGPIPE
  // that comes with it would end the runner, so it is held back for the
  // write and the one it raised is taken away again.
  support::Result<std::size_t, ProcessError> write(std::span<const char> bytes) override {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    ssize_t sent;
    int errnum = 0;
    do {
      sent = ::write(fd_, bytes.data(), bytes.size());
      errnum = sent < 0 ? errno : 0;
    } while (sent < 0 && errnum == EINTR);

    if (sent < 0 && errnum == EPIPE && !was_pending) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (sent < 0) return os_failure(errnum);
    return static_cast<std::size_t>(sent);
  }

 private:
  int fd_;
};

}  // namespace

support::Result<std::optional<int>, ProcessError> ChildProcess::try_wait() {
  if (status_) return status_;
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      status_ = status;
      return status_;
    }
    if (got == 0) return std::nullopt;
    if (errno != EINTR) return os_failure(errno);
  }
}

support::Result<int, ProcessError> ChildProcess::wait() {
  if (status_) return *status_;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) {
      status_ = status;
      return status;
    }
    if (errno != EINTR) return os_failure(errno);
  }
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
    termination_signals::sleep_unless_signalled(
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

void cleanup_files(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) unlink(path.c_str());
}

support::Result<std::optional<NativeStdio>, ProcessError> duplicate_and_take_native_stdio(
    int& stdin_fd, std::unique_ptr<InterruptibleReader>& stdout_reader,
    std::unique_ptr<InterruptibleReader>& stderr_reader) {
  const std::pair<const char*, int> sources[] = {
      {"stdin", stdin_fd},
      {"stdout", stdout_reader ? stdout_reader->source_fd() : -1},
      {"stderr", stderr_reader ? stderr_reader->source_fd() : -1},
  };
  int copies[3] = {-1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    if (sources[i].second < 0) continue;
    copies[i] = fcntl(sources[i].second, F_DUPFD_CLOEXEC, 0);
    if (copies[i] < 0) {
      ProcessError error = ProcessError::from_errno(errno);
      error.message = std::string("failed to duplicate the ") + sources[i].first + " pipe: " + error.message;
      for (int j = 0; j < i; ++j) {
        if (copies[j] >= 0) close(copies[j]);
      }
      return support::Unexpected(std::move(error));
    }
  }
  if (copies[0] < 0 && copies[1] < 0 && copies[2] < 0) return std::nullopt;
  if (stdin_fd >= 0) close(std::exchange(stdin_fd, -1));
  stdout_reader.reset();
  stderr_reader.reset();
  return NativeStdio{copies[0], copies[1], copies[2]};
}

SeatbeltSandboxProcess::SeatbeltSandboxProcess(Parts parts) : parts_(std::move(parts)), child_(parts_.pid) {}

SeatbeltSandboxProcess::~SeatbeltSandboxProcess() {
  auto checked = child_.try_wait();
  if (checked && !*checked) {
    (void)kill_child();
  }
  (void)child_.wait();
  run_cleanup();
  if (parts_.stdin_fd >= 0) close(std::exchange(parts_.stdin_fd, -1));
}

support::Result<std::optional<NativeStdio>, ProcessError> SeatbeltSandboxProcess::take_native_stdio() {
  auto taken = duplicate_and_take_native_stdio(parts_.stdin_fd, parts_.stdout_reader, parts_.stderr_reader);
  if (taken && *taken) {
    parts_.stdout_canceller.reset();
    parts_.stderr_canceller.reset();
  }
  return taken;
}

std::unique_ptr<kost_common::sandbox_process::WriteStream> SeatbeltSandboxProcess::take_stdin() {
  if (parts_.stdin_fd < 0) return nullptr;
  return std::make_unique<PipeWriter>(std::exchange(parts_.stdin_fd, -1));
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
  if (parts_.stdin_fd >= 0) close(std::exchange(parts_.stdin_fd, -1));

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
  cleanup_files(std::exchange(parts_.temp_files, {}));
}

}  // namespace seatbelt_common::seatbelt_runner
