#include "seatbelt_common/launcher.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sandbox.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

#include "seatbelt_common/child_environment.hpp"
#include "seatbelt_common/interruptible_reader.hpp"
#include "seatbelt_common/platform_paths.hpp"
#include "seatbelt_common/profile_builder.hpp"
#include "seatbelt_common/proxy_coordinator.hpp"
#include "seatbelt_common/refusal.hpp"
#include "seatbelt_common/sandboxed_process.hpp"
#include "seatbelt_common/secure_temp_file.hpp"
#include "seatbelt_common/working_directory.hpp"
#include "support/text/escape.hpp"
#include "support/text/os_error.hpp"

extern char** environ;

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

void log_profile(Logger& logger, std::string_view profile) {
  std::string text = "Seatbelt: --- begin generated profile ---\n";
  while (!profile.empty()) {
    std::size_t end = profile.find('\n');
    std::string_view line = profile.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.append(line).append("\n");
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

std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Async-signal-safe pieces of the forked child.

void write_raw(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

[[noreturn]] void report_and_exit(int error_pipe, int errnum) {
  write_raw(error_pipe, reinterpret_cast<const char*>(&errnum), sizeof errnum);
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
      static constexpr char kPrefix[] = "Seatbelt: sandbox_init failed: ";
      write_raw(2, kPrefix, sizeof kPrefix - 1);
      write_raw(2, error, std::strlen(error));
      write_raw(2, "\n", 1);
      sandbox_free_error(error);
    }
    report_and_exit(error_pipe, EPERM);
  }

  close_on_exec_from_3();
  execve(plan.argv[0], plan.argv, plan.envp);
  report_and_exit(error_pipe, errno);
}

// Forks and execs; the child's failure before exec comes back as its errno.
support::Result<pid_t, int> fork_exec(const ChildPlan& plan) {
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) return support::Unexpected(errno);
  pid_t pid = fork();
  if (pid < 0) {
    int errnum = errno;
    close(error_pipe[0]);
    close(error_pipe[1]);
    return support::Unexpected(errnum);
  }
  if (pid == 0) {
    close(error_pipe[0]);
    run_child(plan, error_pipe[1]);
  }
  close(error_pipe[1]);
  int child_errno = 0;
  std::size_t got = 0;
  while (got < sizeof child_errno) {
    ssize_t n = read(error_pipe[0], reinterpret_cast<char*>(&child_errno) + got, sizeof child_errno - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(error_pipe[0]);
  if (got == 0) return pid;  // exec closed the pipe
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return support::Unexpected(got == sizeof child_errno ? child_errno : EIO);
}

void close_all(std::initializer_list<int> fds) {
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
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
  if (auto refused = nul_byte_refusal(pairs, absolute)) return refuse(std::move(*refused));
  std::vector<std::string> environment;
  if (!request.default_env_rules) set_variable(environment, "PATH", kDefaultPath);
  for (const auto& [name, value] : pairs) set_variable(environment, name, value);
  set_variable(environment, "PWD", absolute);

  if (request.script.find('\0') != std::string::npos) {
    return refuse("failed to spawn sandboxed process: nul byte found in provided data");
  }
  std::vector<char*> argv = c_strings(command.argv);
  std::vector<char*> envp = c_strings(environment);

  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (!inherit_stdio) {
    for (int* pipe : {in, out, err}) {
      if (pipe2(pipe, O_CLOEXEC) != 0) {
        int errnum = errno;
        close_all({in[0], in[1], out[0], out[1], err[0], err[1]});
        return refuse("failed to spawn sandboxed process: " + os_error_text(errnum));
      }
    }
  }
  ChildPlan plan{&command, argv.data(), envp.data(), absolute.c_str(), {in[0], out[1], err[1]}};
  auto started = fork_exec(plan);
  close_all({in[0], out[1], err[1]});
  if (!started) {
    close_all({in[1], out[0], err[0]});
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
    auto wrapped_out = kost_common::interruptible_reader::wrap_pipe(out[0]);
    auto wrapped_err = wrapped_out ? kost_common::interruptible_reader::wrap_pipe(err[0])
                                   : support::Result<kost_common::interruptible_reader::WrappedPipe, ProcessError>{};
    if (!wrapped_out || !wrapped_err) {
      // A failed wrap has closed its own descriptor; a stderr end never
      // wrapped is still open.
      if (!wrapped_out) close(err[0]);
      ::kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      close(in[1]);
      const ProcessError& first = !wrapped_out ? wrapped_out.error() : wrapped_err.error();
      return refuse("Seatbelt: failed to wrap stdio pipes: " + first.display());
    }
    parts.stdout_reader = std::move(wrapped_out->reader);
    parts.stdout_canceller = std::move(wrapped_out->canceller);
    parts.stderr_reader = std::move(wrapped_err->reader);
    parts.stderr_canceller = std::move(wrapped_err->canceller);
    parts.stdin_fd = in[1];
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

  auto profile_file = write_secure_temp_file("sarn_sb_profile_", profile, 0600);
  if (!profile_file) return refuse("failed to write profile: " + profile_file.error().display());

  auto directory = working_directory_for(request);
  if (!directory) {
    cleanup_files({*profile_file});
    return refuse(std::move(directory.error()));
  }
  const auto& [resolved, absolute] = *directory;
  const std::string shown = support::text::escape_control_characters(absolute);
  struct stat info {};
  if (stat(absolute.c_str(), &info) != 0) {
    int errnum = errno;
    cleanup_files({*profile_file});
    return refuse("seatbelt working directory '" + shown + "' cannot be used: " + os_error_text(errnum));
  }
  if (!S_ISDIR(info.st_mode)) {
    cleanup_files({*profile_file});
    return refuse("seatbelt working directory '" + shown + "' is not a directory");
  }
  if (absolute.find('\0') != std::string::npos || access(absolute.c_str(), X_OK) != 0) {
    cleanup_files({*profile_file});
    return refuse("seatbelt working directory '" + shown + "' cannot be entered: no search (execute) permission");
  }

  EnvPairs pairs = resolve_environment(request, proxy, resolved ? std::optional(absolute) : std::nullopt);
  std::string helper = terminal_helper_script(pairs, absolute, *profile_file, request.script);
  auto helper_file = write_secure_temp_file("sarn_sb_helper_", helper, 0700);
  if (!helper_file) {
    cleanup_files({*profile_file});
    return refuse("failed to write helper script: " + helper_file.error().display());
  }
  std::string launcher_text = "#!/bin/sh\nexec '" + *helper_file + "'\n";
  auto launcher_file = write_secure_temp_file("sarn_sb_launch_", launcher_text, 0700);
  if (!launcher_file) {
    cleanup_files({*profile_file, *helper_file});
    return refuse("failed to write .command file: " + launcher_file.error().display());
  }
  std::string command_file = *launcher_file + ".command";
  if (rename(launcher_file->c_str(), command_file.c_str()) != 0) {
    int errnum = errno;
    cleanup_files({*launcher_file, *profile_file, *helper_file});
    return refuse("failed to rename to .command: " + os_error_text(errnum));
  }
  logger.write_str("Seatbelt: launching via: open -n -W " + command_file + "\n");

  std::vector<std::string> args = {std::string(platform_paths::kOpenProgram), "-n", "-W", "-a", "Terminal",
                                   command_file};
  std::vector<char*> argv = c_strings(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::vector<std::string> files = {*profile_file, *helper_file, command_file};
  if (spawned != 0) {
    cleanup_files(files);
    return refuse("failed to launch via open: " + os_error_text(spawned));
  }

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
