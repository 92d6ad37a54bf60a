#include "kost_common/unix_proxy_coordinator.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <thread>
#include <utility>

#include "kost_common/proxy_env.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/text/os_error.hpp"
#include "support/text/utf8.hpp"

extern char** environ;

namespace kost_common::unix_proxy_coordinator {

std::atomic<std::uint64_t> UNIQUE_COUNTER{0};

namespace {

using support::text::os_error_text;

support::Unexpected<KostError> proxy_error(std::string message) {
  return support::Unexpected(KostError::network_proxy(std::move(message)));
}

std::uint64_t epoch_nanos() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

// The exit status when `pid` has ended (and is now reaped), nothing while it
// runs, or the errno of a failing check.
support::Result<std::optional<int>, int> check_child(pid_t pid) {
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return status;
    if (got == 0) return std::nullopt;
    if (errno != EINTR) return support::Unexpected(errno);
  }
}

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// SIGTERM, five seconds' grace, then SIGKILL; the child is reaped.
void terminate(pid_t pid) {
  kill(pid, SIGTERM);
  if (!wait_with_timeout(pid)) {
    kill(pid, SIGKILL);
    reap(pid);
  }
}

support::Result<std::string, KostError> locate_trellgate(const std::optional<std::string>& executable_path) {
  std::string exe;
  if (executable_path) {
    exe = *executable_path;
  } else {
    std::error_code error;
    exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return proxy_error("cannot determine current exe path: " + os_error_text(error.value()));
  }
  std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return proxy_error("current exe has no parent directory");
  std::string path = exe.substr(0, slash + 1) + "trellgate";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return proxy_error("trellgate not found at " + path);
  return path;
}

support::Result<std::string, int> read_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return support::Unexpected(errno);
  std::string text;
  char chunk[256];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int errnum = errno;
      close(fd);
      return support::Unexpected(errnum);
    }
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace

bool wait_with_timeout(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
  for (;;) {
    auto checked = check_child(pid);
    if (!checked) return false;
    if (*checked) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

void remove_temp_dir(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

support::Result<std::uint16_t, std::string> parse_ready_port(std::string_view text) {
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (text.empty()) return support::Unexpected(std::string("cannot parse integer from empty string"));
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return support::Unexpected(std::string("invalid digit found in string"));
  // One digit at a time, so an overflow before a bad character is reported
  // as the overflow.
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return support::Unexpected(std::string("invalid digit found in string"));
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return support::Unexpected(std::string("number too large to fit in target type"));
  }
  return static_cast<std::uint16_t>(value);
}

std::string exit_status_text(int wait_status) {
  return "ExitStatus(unix_wait_status(" + std::to_string(wait_status) + "))";
}

UnixProxyCoordinator::UnixProxyCoordinator(std::optional<std::string> executable_path)
    : executable_path_(std::move(executable_path)) {}

UnixProxyCoordinator::~UnixProxyCoordinator() { stop_child(nullptr); }

UnixProxyCoordinator::UnixProxyCoordinator(UnixProxyCoordinator&& other) noexcept
    : executable_path_(std::move(other.executable_path_)),
      address_(std::exchange(other.address_, std::nullopt)),
      child_(std::exchange(other.child_, std::nullopt)) {}

UnixProxyCoordinator& UnixProxyCoordinator::operator=(UnixProxyCoordinator&& other) noexcept {
  if (this != &other) {
    stop_child(nullptr);
    executable_path_ = std::move(other.executable_path_);
    address_ = std::exchange(other.address_, std::nullopt);
    child_ = std::exchange(other.child_, std::nullopt);
  }
  return *this;
}

support::Result<void, KostError> UnixProxyCoordinator::start(const models::ProxyConfig& config,
                                                             std::string_view bind_address,
                                                             const std::vector<std::string>& allowed_hosts,
                                                             const std::vector<std::string>& blocked_hosts,
                                                             models::NetworkPolicy default_policy, Logger& logger) {
  if (address_) return proxy_error("Unix network proxy is already active");
  if (!config.address && !config.builtin_test_server) {
    return proxy_error("Network proxy enabled but no address or builtin server configured");
  }
  if (!config.builtin_test_server) {
    address_ = *config.address;
    logger.log_line("Unix network proxy active: " + proxy_env::redact_proxy_url(address_->to_url()));
    return {};
  }
  return start_test_proxy(bind_address, allowed_hosts, blocked_hosts, default_policy, logger);
}

support::Result<void, KostError> UnixProxyCoordinator::start_test_proxy(
    std::string_view bind_address, const std::vector<std::string>& allowed_hosts,
    const std::vector<std::string>& blocked_hosts, models::NetworkPolicy default_policy, Logger& logger) {
  logger.log_line("WARNING: Starting builtin trellgate -- this is for integration testing only, NOT for production use.");

  std::string dir = support::posix::temp_directory();
  if (!dir.ends_with('/')) dir += '/';
  dir += "sarn-proxy-" + std::to_string(getpid()) + "-" + std::to_string(UNIQUE_COUNTER.fetch_add(1)) + "-" +
         std::to_string(epoch_nanos());
  if (mkdir(dir.c_str(), 0700) != 0) {
    return proxy_error("Failed to create proxy temp dir " + dir + ": " + os_error_text(errno));
  }
  chmod(dir.c_str(), 0700);
  std::string ready_file = dir + "/ready.port";

  auto program = locate_trellgate(executable_path_);
  if (!program) {
    remove_temp_dir(dir);
    return support::Unexpected(std::move(program.error()));
  }

  std::vector<std::string> args = {*program, "--ready-file", ready_file, "--bind-address", std::string(bind_address),
                                   "--default-policy",
                                   default_policy == models::NetworkPolicy::block ? "block" : "allow"};
  for (const std::string& host : allowed_hosts) args.insert(args.end(), {"--allow-host", host});
  for (const std::string& host : blocked_hosts) args.insert(args.end(), {"--block-host", host});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int stdin_pipe[2];
  if (pipe2(stdin_pipe, O_CLOEXEC) != 0) {
    int errnum = errno;
    remove_temp_dir(dir);
    return proxy_error("Failed to launch trellgate: " + os_error_text(errnum));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdin_pipe[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(stdin_pipe[0]);
  if (spawned != 0) {
    close(stdin_pipe[1]);
    remove_temp_dir(dir);
    return proxy_error("Failed to launch trellgate: " + os_error_text(spawned));
  }

  bool exited = false;
  auto fail = [&](std::string message) {
    if (!exited) terminate(pid);
    remove_temp_dir(dir);
    close(stdin_pipe[1]);
    return proxy_error(std::move(message));
  };

  auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
  for (;;) {
    auto checked = check_child(pid);
    if (!checked) return fail("Failed to query trellgate status: " + os_error_text(checked.error()));
    if (*checked) {
      exited = true;
      return fail("trellgate exited before becoming ready (status: " + exit_status_text(**checked) + ")");
    }
    struct stat info {};
    if (stat(ready_file.c_str(), &info) == 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      return fail("Timed out waiting for trellgate ready file (" + std::to_string(kReadyTimeout.count()) + "s)");
    }
    std::this_thread::sleep_for(kPollStep);
  }

  auto contents = read_file(ready_file);
  if (!contents) return fail("Failed to read ready file: " + os_error_text(contents.error()));
  // The file is read as text; bytes that are not would also end up in the
  // message below.
  if (!support::text::is_valid_utf8(*contents)) {
    return fail("Failed to read ready file: stream did not contain valid UTF-8");
  }
  const std::string& text = *contents;
  auto port = parse_ready_port(text);
  if (!port) {
    std::string_view trimmed = text;
    auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!trimmed.empty() && is_space(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_space(trimmed.back())) trimmed.remove_suffix(1);
    return fail("Invalid port in ready file '" + std::string(trimmed) + "': " + port.error());
  }

  auto rechecked = check_child(pid);
  if (!rechecked) return fail("Failed to re-check trellgate status: " + os_error_text(rechecked.error()));
  if (*rechecked) {
    exited = true;
    return fail("trellgate exited immediately after publishing port (status: " + exit_status_text(**rechecked) + ")");
  }

  child_ = TestProxyChild{ready_file, dir, pid, stdin_pipe[1]};
  logger.log_line("trellgate listening on " + std::string(bind_address) + ":" + std::to_string(*port));
  address_ = models::ProxyAddress{std::string(bind_address), std::nullopt, *port};
  logger.log_line("Unix network proxy active: " + address_->to_url());
  return {};
}

void UnixProxyCoordinator::stop(Logger& logger) { stop_child(&logger); }

void UnixProxyCoordinator::stop_child(Logger* logger) {
  if (std::optional<TestProxyChild> child = std::exchange(child_, std::nullopt)) {
    if (logger != nullptr) logger->log_line("Stopping trellgate...");
    kill(child->pid, SIGTERM);
    if (wait_with_timeout(child->pid)) {
      if (logger != nullptr) logger->log_line("trellgate exited.");
    } else {
      if (logger != nullptr) logger->log_line("Warning: trellgate did not exit within 5s; sending SIGKILL.");
      kill(child->pid, SIGKILL);
      reap(child->pid);
    }
    unlink(child->ready_file.c_str());
    remove_temp_dir(child->temp_dir);
    if (child->stdin_write_fd >= 0) close(child->stdin_write_fd);
  }
  address_.reset();
}

}  // namespace kost_common::unix_proxy_coordinator
