#include "seatbelt_common/launcher.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sandbox.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

#include "kost_common/interruptible_reader.hpp"
#include "kost_common/unix_proxy_coordinator.hpp"
#include "seatbelt_common/child_environment.hpp"
#include "seatbelt_common/platform_paths.hpp"
#include "seatbelt_common/profile_builder.hpp"
#include "seatbelt_common/refusal.hpp"
#include "seatbelt_common/sandboxed_process.hpp"
#include "seatbelt_common/secure_temp_file.hpp"
#include "seatbelt_common/working_directory.hpp"
#include "support/posix/child_status.hpp"
#include "support/posix/io.hpp"
#include "support/posix/spawn.hpp"
#include "support/posix/unique_fd.hpp"
#include "support/text/escape.hpp"
#include "support/text/os_error.hpp"

namespace seatbelt_common::seatbelt_runner {

namespace {

using kost_common::Logger;
using kost_common::models::ExecutionRequest;
using kost_common::models::LaunchMethod;
using kost_common::models::ProxyAddress;
using kost_common::sandbox_process::SpawnOutcome;
using support::text::os_error_text;

constexpr std::string_view kDefaultPath = "/usr/bin:/bin:/usr/sbin:/sbin";

SpawnOutcome refuse(std::string message) { return support::Unexpected(refusal(std::move(message))); }

// The profile line by line, each line's final carriage return dropped and
// every other control character escaped, so that a terminal shows the whole
// of the profile the command runs under, however the text was written.
void log_profile(Logger& logger, std::string_view profile) {
  std::string text = "Seatbelt: --- begin generated profile ---\n";
  while (!profile.empty()) {
    std::size_t end = profile.find('\n');
    std::string_view line = profile.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.append(support::text::escape_control_characters(line)).append("\n");
    if (end == std::string_view::npos) break;
    profile.remove_prefix(end + 1);
  }
  text += "Seatbelt: --- end generated profile ---\n";
  logger.write_str(text);
}

// The working directory both launches use, or the refusal text.
support::Result<std::pair<std::optional<std::string>, std::string>, std::string> working_directory_for(
    const ExecutionRequest& request) {
  std::optional<std::string> resolved = resolved_working_directory_opt(request);
  auto absolute = absolute_working_directory(resolved.value_or("/"));
  if (!absolute) {
    return support::Unexpected(
        "failed to read the current directory to anchor the relative seatbelt working directory: " +
        os_error_text(absolute.error().value()));
  }
  return std::pair{std::move(resolved), std::move(*absolute)};
}

// NAME=value texts: later pairs replace earlier values of the same name in
// place.
void set_variable(std::vector<std::string>& environment, std::string_view name, std::string_view value) {
  std::string entry = std::string(name) + "=" + std::string(value);
  for (std::string& existing : environment) {
    if (existing.size() > name.size() && existing.compare(0, name.size(), name) == 0 && existing[name.size()] == '=') {
      existing = std::move(entry);
      return;
    }
  }
  environment.push_back(std::move(entry));
}

// Async-signal-safe pieces of the forked child. A failed write has nowhere
// to be reported.

void write_raw(int fd, std::string_view text) { (void)support::posix::write_all(fd, text); }

[[noreturn]] void report_and_exit(int error_pipe, int errnum) {
  write_raw(error_pipe, std::string_view(reinterpret_cast<const char*>(&errnum), sizeof errnum));
  _exit(127);
}

// Descriptors the runner holds beyond 0, 1 and 2 must not reach the child,
// whoever opened them and however.
void close_on_exec_from_3() {
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int fd = 3; fd < limit; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

struct ChildPlan {
  const SandboxCommand* command;
  char* const* argv;
  char* const* envp;
  const char* cwd;
  int stdio[3];  // descriptors for 0, 1, 2; -1 keeps the runner's
};

[[noreturn]] void run_child(const ChildPlan& plan, int error_pipe) {
  for (int target = 0; target < 3; ++target) {
    int source = plan.stdio[target];
    if (source < 0) continue;
    if (source == target) {
      fcntl(target, F_SETFD, 0);
    } else if (dup2(source, target) < 0) {
      report_and_exit(error_pipe, errno);
    }
  }
  if (chdir(plan.cwd) != 0) report_and_exit(error_pipe, errno);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);

  // The hooks, in order; their own results are ignored.
  if (plan.command->new_session) setsid();
  if (plan.command->new_process_group) setpgid(0, 0);
  char* error = nullptr;
  if (sandbox_init(plan.command->profile.c_str(), 0, &error) != 0) {
    if (error != nullptr) {
      write_raw(2, "Seatbelt: sandbox_init failed: ");
      write_raw(2, error);
      write_raw(2, "\n");
      sandbox_free_error(error);
    }
    report_and_exit(error_pipe, EPERM);
  }

  close_on_exec_from_3();
  execve(plan.argv[0], plan.argv, plan.envp);
  report_and_exit(error_pipe, errno);
}

// Forks and execs; the child's failure before exec comes back as its errno.
// The sandbox hook runs between the two, so posix_spawn cannot start it.
support::Result<pid_t, int> fork_exec(const ChildPlan& plan) {
  auto error_pipe = support::posix::make_pipe();
  if (!error_pipe) return support::Unexpected(error_pipe.error());
  pid_t pid = fork();
  if (pid < 0) return support::Unexpected(errno);
  if (pid == 0) run_child(plan, error_pipe->write.get());
  error_pipe->write.reset();
  int child_errno = 0;
  auto got = support::posix::read_full(error_pipe->read.get(),
                                       std::span(reinterpret_cast<char*>(&child_errno), sizeof child_errno));
  // Nothing to read: exec closed the pipe (an unreadable pipe tells nothing
  // either, and the child is running).
  const std::size_t count = got.value_or(0);
  if (count == 0) return pid;
  (void)support::posix::wait_for_exit(pid);
  return support::Unexpected(count == sizeof child_errno ? child_errno : EIO);
}

SpawnOutcome direct_launch(const ExecutionRequest& request, Logger& logger, bool inherit_stdio,
                           kost_common::unix_proxy_coordinator::UnixProxyCoordinator coordinator,
                           const std::optional<ProxyAddress>& proxy, std::string profile) {
  const bool gui = request.seatbelt && request.seatbelt->guiAccess;
  if (!inherit_stdio && gui && !request.policy.ui.disable) {
    return refuse("Seatbelt guiAccess requires inherited stdio and cannot stream over pipes");
  }
  if (std::size_t nul = profile.find('\0'); nul != std::string::npos) {
    return refuse("seatbelt profile contains embedded NUL byte: nul byte found in provided data at position: " +
                  std::to_string(nul));
  }
  logger.write_str("Seatbelt: applying sandbox via sandbox_init\n");
  SandboxCommand command = build_sandbox_command(request, std::move(profile), inherit_stdio);

  auto directory = working_directory_for(request);
  if (!directory) return refuse(std::move(directory.error()));
  const auto& [resolved, absolute] = *directory;

  EnvPairs pairs = resolve_environment(request, proxy, resolved ? std::optional(absolute) : std::nullopt);
  if (auto checked = ensure_no_nul_bytes(pairs, absolute); !checked) return refuse(std::move(checked.error()));
  std::vector<std::string> environment;
  if (!request.default_env_rules) set_variable(environment, "PATH", kDefaultPath);
  for (const auto& [name, value] : pairs) set_variable(environment, name, value);
  set_variable(environment, "PWD", absolute);

  if (request.script.find('\0') != std::string::npos) {
    return refuse("failed to spawn sandboxed process: nul byte found in provided data");
  }
  std::vector<char*> argv = support::posix::c_strings(command.argv);
  std::vector<char*> envp = support::posix::c_strings(environment);

  support::posix::Pipe in;
  support::posix::Pipe out;
  support::posix::Pipe err;
  if (!inherit_stdio) {
    for (support::posix::Pipe* pipe : {&in, &out, &err}) {
      auto made = support::posix::make_pipe();
      if (!made) return refuse("failed to spawn sandboxed process: " + os_error_text(made.error()));
      *pipe = std::move(*made);
    }
  }
  ChildPlan plan{
      &command, argv.data(), envp.data(), absolute.c_str(), {in.read.get(), out.write.get(), err.write.get()}};
  auto started = fork_exec(plan);
  // The child's ends are the child's now.
  in.read.reset();
  out.write.reset();
  err.write.reset();
  if (!started) {
    int errnum = started.error();
    if (errnum == EPERM || errnum == EACCES) {
      return refuse(
          "failed to spawn sandboxed process (sandbox_init likely rejected the profile \xe2\x80\x94 check stderr for "
          "details): " +
          os_error_text(errnum));
    }
    return refuse("failed to spawn sandboxed process: " + os_error_text(errnum));
  }
  const pid_t pid = *started;

  SeatbeltSandboxProcess::Parts parts;
  if (!inherit_stdio) {
    auto wrapped_out = kost_common::interruptible_reader::wrap_pipe(std::move(out.read));
    auto wrapped_err = wrapped_out ? kost_common::interruptible_reader::wrap_pipe(std::move(err.read))
                                   : support::Result<kost_common::interruptible_reader::WrappedPipe, ProcessError>{};
    if (!wrapped_out || !wrapped_err) {
      ::kill(pid, SIGKILL);
      (void)support::posix::wait_for_exit(pid);
      const ProcessError& first = !wrapped_out ? wrapped_out.error() : wrapped_err.error();
      return refuse("Seatbelt: failed to wrap stdio pipes: " + first.display());
    }
    parts.stdout_reader = std::move(wrapped_out->reader);
    parts.stdout_canceller = std::move(wrapped_out->canceller);
    parts.stderr_reader = std::move(wrapped_err->reader);
    parts.stderr_canceller = std::move(wrapped_err->canceller);
    parts.stdin_pipe = std::move(in.write);
  }
  parts.coordinator = std::move(coordinator);
  parts.pid = pid;
  if (request.timeout_ms != 0) parts.timeout = std::chrono::milliseconds(request.timeout_ms);
  parts.group_kill = parts.timeout.has_value() || !inherit_stdio;
  return std::make_unique<SeatbeltSandboxProcess>(std::move(parts));
}

bool exportable_name(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name.front())) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

SpawnOutcome terminal_launch(const ExecutionRequest& request, Logger& logger, bool inherit_stdio,
                             kost_common::unix_proxy_coordinator::UnixProxyCoordinator coordinator,
                             const std::optional<ProxyAddress>& proxy, const std::string& profile) {
  if (!inherit_stdio) return refuse("Seatbelt launchMethod 'open' launches Terminal.app and cannot stream over pipes");
  logger.write_str("Seatbelt: using LaunchServices (open) launch method\n");

  // Each file written below is removed on every refusal that follows it.
  auto profile_file = write_secure_temp_file("sarn_sb_profile_", profile, 0600);
  if (!profile_file) return refuse("failed to write profile: " + profile_file.error().display());

  auto directory = working_directory_for(request);
  if (!directory) return refuse(std::move(directory.error()));
  const auto& [resolved, absolute] = *directory;
  const std::string shown = support::text::escape_control_characters(absolute);
  struct stat info {};
  if (stat(absolute.c_str(), &info) != 0) {
    const int errnum = errno;
    return refuse("seatbelt working directory '" + shown + "' cannot be used: " + os_error_text(errnum));
  }
  if (!S_ISDIR(info.st_mode)) return refuse("seatbelt working directory '" + shown + "' is not a directory");
  if (absolute.find('\0') != std::string::npos || access(absolute.c_str(), X_OK) != 0) {
    return refuse("seatbelt working directory '" + shown + "' cannot be entered: no search (execute) permission");
  }

  EnvPairs pairs = resolve_environment(request, proxy, resolved ? std::optional(absolute) : std::nullopt);
  std::string helper = terminal_helper_script(pairs, absolute, profile_file->path(), request.script);
  auto helper_file = write_secure_temp_file("sarn_sb_helper_", helper, 0700);
  if (!helper_file) return refuse("failed to write helper script: " + helper_file.error().display());
  // The helper lives in TMPDIR, whose path may hold a quote like any other.
  std::string launcher_text = "#!/bin/sh\nexec '" + escape_single_quoted(helper_file->path()) + "'\n";
  auto launcher_file = write_secure_temp_file("sarn_sb_launch_", launcher_text, 0700);
  if (!launcher_file) return refuse("failed to write .command file: " + launcher_file.error().display());
  if (auto renamed = launcher_file->rename_to(launcher_file->path() + ".command"); !renamed) {
    return refuse("failed to rename to .command: " + os_error_text(renamed.error()));
  }
  const std::string& command_file = launcher_file->path();
  logger.write_str("Seatbelt: launching via: open -n -W " + command_file + "\n");

  support::posix::SpawnOptions options;
  options.stdio = {support::posix::StreamSource::null_device(), support::posix::StreamSource::null_device(),
                   support::posix::StreamSource::null_device()};
  auto spawned = support::posix::spawn_program(
      {std::string(platform_paths::kOpenProgram), "-n", "-W", "-a", "Terminal", command_file}, options);
  if (!spawned) return refuse("failed to launch via open: " + os_error_text(spawned.error()));
  const pid_t pid = *spawned;

  std::vector<support::posix::TempFile> files;
  files.push_back(std::move(*profile_file));
  files.push_back(std::move(*helper_file));
  files.push_back(std::move(*launcher_file));
  SeatbeltSandboxProcess::Parts parts;
  parts.temp_files = std::move(files);
  parts.coordinator = std::move(coordinator);
  parts.pid = pid;
  if (request.timeout_ms != 0) parts.timeout = std::chrono::milliseconds(request.timeout_ms);
  return std::make_unique<SeatbeltSandboxProcess>(std::move(parts));
}

}  // namespace

std::string escape_single_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out;
}

std::string terminal_helper_script(const std::vector<std::pair<std::string, std::string>>& environment,
                                   std::string_view working_directory, std::string_view profile_path,
                                   std::string_view script) {
  const std::string wd = escape_single_quoted(working_directory);
  std::string text = "#!/bin/sh\n# SARN Seatbelt sandbox helper \xe2\x80\x94 auto-generated, do not edit.\n";
  for (const auto& [name, value] : environment) {
    if (exportable_name(name)) text += "export " + name + "='" + escape_single_quoted(value) + "'\n";
  }
  text += "cd '" + wd + "' || { echo 'sarn: cannot enter working directory " + wd + "' >&2; exit 1; }\n";
  text += "PWD='" + wd + "'\n";
  text += "export PWD\n";
  text += "exec " + std::string(platform_paths::kSandboxExecProgram) + " -f '" + escape_single_quoted(profile_path) +
          "' /bin/sh -c 'clear; " + escape_single_quoted(script) + "'\n";
  return text;
}

SandboxCommand build_sandbox_command(const ExecutionRequest& request, std::string profile, bool inherit_stdio) {
  SandboxCommand command;
  command.argv = {"/bin/sh", "-c", request.script};
  command.new_session = !inherit_stdio;
  command.new_process_group = inherit_stdio && request.timeout_ms != 0;
  command.profile = std::move(profile);
  return command;
}

SpawnOutcome launch(const ExecutionRequest& request, Logger& logger, bool inherit_stdio) {
  kost_common::unix_proxy_coordinator::UnixProxyCoordinator coordinator;
  const auto& proxy_config = request.policy.proxy;
  if (proxy_config.address || proxy_config.builtin_test_server) {
    auto started = coordinator.start(proxy_config, "127.0.0.1", request.policy.allowed_hosts,
                                     request.policy.blocked_hosts, request.policy.default_network_policy, logger);
    if (!started) return refuse("Seatbelt: failed to start network proxy: " + started.error().display());
  }
  const std::optional<ProxyAddress> proxy = coordinator.address();

  auto profile = profile_builder::build_profile_with_proxy(request, proxy);
  if (!profile) return refuse(std::move(profile.error()));
  log_profile(logger, profile_builder::loggable_profile(request, *profile));

  if (request.seatbelt && request.seatbelt->launchMethod == LaunchMethod::open) {
    return terminal_launch(request, logger, inherit_stdio, std::move(coordinator), proxy, *profile);
  }
  return direct_launch(request, logger, inherit_stdio, std::move(coordinator), proxy, std::move(*profile));
}

}  // namespace seatbelt_common::seatbelt_runner
