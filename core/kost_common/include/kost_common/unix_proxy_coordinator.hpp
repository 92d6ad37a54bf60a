#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kost_common/error.hpp"
#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/posix/unique_fd.hpp"
#include "support/result.hpp"

// Makes a request's proxy available to the launcher as one effective
// address: the address the caller runs, or the built-in test proxy
// (trellgate, shipped beside the runner) started on loopback for the run.
namespace kost_common::unix_proxy_coordinator {

inline constexpr std::chrono::seconds kReadyTimeout{15};
inline constexpr std::chrono::seconds kExitTimeout{5};
inline constexpr std::chrono::milliseconds kPollStep{50};

struct TestProxyChild {
  std::string ready_file;
  support::posix::TempDir temp_dir;
  pid_t pid = -1;
  support::posix::UniqueFd stdin_write;  // once closed, trellgate sees the end of its input
};

class UnixProxyCoordinator {
 public:
  // `executable_path` stands for the running program's path, beside which
  // trellgate is looked up; nothing means the path the system reports.
  explicit UnixProxyCoordinator(std::optional<std::string> executable_path = std::nullopt);
  // Release: stops a running test proxy without logging.
  ~UnixProxyCoordinator();
  UnixProxyCoordinator(UnixProxyCoordinator&& other) noexcept;
  UnixProxyCoordinator& operator=(UnixProxyCoordinator&& other) noexcept;
  UnixProxyCoordinator(const UnixProxyCoordinator&) = delete;
  UnixProxyCoordinator& operator=(const UnixProxyCoordinator&) = delete;

  // Failures are network-proxy errors; a failed start leaves nothing
  // running and no directory behind.
  support::Result<void, KostError> start(const models::ProxyConfig& config, std::string_view bind_address,
                                         const std::vector<std::string>& allowed_hosts,
                                         const std::vector<std::string>& blocked_hosts,
                                         models::NetworkPolicy default_policy, Logger& logger);

  // Stops a running test proxy (with log lines) and forgets the address.
  void stop(Logger& logger);

  const std::optional<models::ProxyAddress>& address() const { return address_; }
  const std::optional<TestProxyChild>& test_proxy() const { return child_; }

 private:
  support::Result<void, KostError> start_test_proxy(std::string_view bind_address,
                                                    const std::vector<std::string>& allowed_hosts,
                                                    const std::vector<std::string>& blocked_hosts,
                                                    models::NetworkPolicy default_policy, Logger& logger);
  void stop_child(Logger* logger);

  std::optional<std::string> executable_path_;
  std::optional<models::ProxyAddress> address_;
  std::optional<TestProxyChild> child_;
};

// True when `pid` exits within five seconds (it is then reaped); a failing
// check counts as false.
bool wait_with_timeout(pid_t pid);

// Removes the directory and everything in it, ignoring errors.
void remove_temp_dir(const std::string& path);

// The ready file's port: white space around it allowed, an optional "+".
// The error is the parse failure's text.
support::Result<std::uint16_t, std::string> parse_ready_port(std::string_view text);

// "ExitStatus(unix_wait_status(N))" for a raw wait status N.
std::string exit_status_text(int wait_status);

}  // namespace kost_common::unix_proxy_coordinator
