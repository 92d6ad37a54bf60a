#include "kost_common/unix_proxy_coordinator.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <utility>

#include "kost_common/proxy_env.hpp"
#include "support/posix/child_status.hpp"
#include "support/posix/io.hpp"
#include "support/posix/spawn.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/posix/unique_fd.hpp"
#include "support/text/os_error.hpp"
#include "support/text/utf8.hpp"

namespace kost_common::unix_proxy_coordinator {
namespace {

// Makes private directory names unique within one run.
std::atomic<std::uint64_t> UNIQUE_COUNTER{0};

using support::text::os_error_text;

support::Unexpected<KostError> proxy_error(std::string message) {
  return support::Unexpected(KostError::network_proxy(std::move(message)));
}

std::uint64_t epoch_nanos() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

// SIGTERM, five seconds' grace, then SIGKILL; the child is reaped.
void terminate(pid_t pid) {
  kill(pid, SIGTERM);
  if (!wait_with_timeout(pid)) {
    kill(pid, SIGKILL);
    (void)support::posix::wait_for_exit(pid);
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

}  // namespace

bool wait_with_timeout(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
  for (;;) {
    auto checked = support::posix::check_exit(pid);
    if (!checked) return false;
    if (*checked) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

void remove_temp_dir(const std::string& path) { support::posix::TempDir(path).remove(); }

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

support::Result<void, KostError> UnixProxyCoordinator::start_test_proxy(std::string_view bind_address,
                                                                        const std::vector<std::string>& allowed_hosts,
                                                                        const std::vector<std::string>& blocked_hosts,
                                                                        models::NetworkPolicy default_policy,
                                                                        Logger& logger) {
  logger.log_line(
      "WARNING: Starting builtin trellgate -- this is for integration testing only, NOT for production use.");

  std::string dir_path = support::posix::temp_directory();
  if (!dir_path.ends_with('/')) dir_path += '/';
  dir_path += "sarn-proxy-" + std::to_string(getpid()) + "-" + std::to_string(UNIQUE_COUNTER.fetch_add(1)) + "-" +
              std::to_string(epoch_nanos());
  if (mkdir(dir_path.c_str(), 0700) != 0) {
    const int errnum = errno;
    return proxy_error("Failed to create proxy temp dir " + dir_path + ": " + os_error_text(errnum));
  }
  support::posix::TempDir dir(dir_path);
  chmod(dir_path.c_str(), 0700);
  std::string ready_file = dir_path + "/ready.port";

  auto program = locate_trellgate(executable_path_);
  if (!program) return support::Unexpected(std::move(program.error()));

  std::vector<std::string> argv = {*program,
                                   "--ready-file",
                                   ready_file,
                                   "--bind-address",
                                   std::string(bind_address),
                                   "--default-policy",
                                   default_policy == models::NetworkPolicy::block ? "block" : "allow"};
  for (const std::string& host : allowed_hosts) argv.insert(argv.end(), {"--allow-host", host});
  for (const std::string& host : blocked_hosts) argv.insert(argv.end(), {"--block-host", host});

  auto stdin_pipe = support::posix::make_pipe();
  if (!stdin_pipe) return proxy_error("Failed to launch trellgate: " + os_error_text(stdin_pipe.error()));
  support::posix::SpawnOptions options;
  options.stdio = {support::posix::StreamSource::from(stdin_pipe->read.get()),
                   support::posix::StreamSource::null_device(), support::posix::StreamSource::null_device()};
  auto spawned = support::posix::spawn_program(argv, options);
  stdin_pipe->read.reset();
  if (!spawned) return proxy_error("Failed to launch trellgate: " + os_error_text(spawned.error()));
  const pid_t pid = *spawned;

  // The directory and the pipe go with this scope on a failure.
  bool exited = false;
  auto fail = [&](std::string message) {
    if (!exited) terminate(pid);
    return proxy_error(std::move(message));
  };

  auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
  for (;;) {
    auto checked = support::posix::check_exit(pid);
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

  auto contents = support::posix::read_file(ready_file);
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

  auto rechecked = support::posix::check_exit(pid);
  if (!rechecked) return fail("Failed to re-check trellgate status: " + os_error_text(rechecked.error()));
  if (*rechecked) {
    exited = true;
    return fail("trellgate exited immediately after publishing port (status: " + exit_status_text(**rechecked) + ")");
  }

  child_ = TestProxyChild{std::move(ready_file), std::move(dir), pid, std::move(stdin_pipe->write)};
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
      (void)support::posix::wait_for_exit(child->pid);
    }
    unlink(child->ready_file.c_str());
    child->temp_dir.remove();
    child->stdin_write.reset();
  }
  address_.reset();
}

}  // namespace kost_common::unix_proxy_coordinator
