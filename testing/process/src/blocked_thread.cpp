#include "test_support/blocked_thread.hpp"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/posix/io.hpp"

namespace test_support {
namespace {

std::string read_proc(const std::string& path) { return support::posix::read_file(path).value_or(""); }

}  // namespace

pid_t current_thread_id() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

std::vector<long> poll_calls() {
#ifdef SYS_poll
  return {SYS_poll, SYS_ppoll};
#else
  return {SYS_ppoll};
#endif
}

void wait_until_blocked(pid_t tid, const std::vector<long>& calls) {
  const std::string task = "/proc/self/task/" + std::to_string(tid) + "/";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string seen;
  while (std::chrono::steady_clock::now() < deadline) {
    // The state follows the command name, which ends at the last ')'.
    const std::string stat = read_proc(task + "stat");
    const std::size_t close = stat.rfind(')');
    const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    // "running", or the call's number followed by its arguments.
    seen = read_proc(task + "syscall");
    long number = -1;
    std::istringstream(seen) >> number;
    if (state == 'S' && std::find(calls.begin(), calls.end(), number) != calls.end()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "thread " << tid << " never blocked in the expected call; last seen: " << seen;
}

}  // namespace test_support
