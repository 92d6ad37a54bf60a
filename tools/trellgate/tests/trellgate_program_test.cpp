#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/posix/child_status.hpp"
#include "support/posix/io.hpp"
#include "support/posix/spawn.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/posix/unique_fd.hpp"
#include "test_support/files.hpp"
#include "test_support/loopback_http_server.hpp"
#include "test_support/run_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using support::posix::UniqueFd;

// Waits a bounded time for `pid` to end; its raw status, or nothing.
std::optional<int> exit_within(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto status = support::posix::check_exit(pid);
    if (!status) return std::nullopt;
    if (*status) return *status;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

class TrellgateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = support::posix::TempDir::create("trellgate_test_");
    ASSERT_TRUE(dir);
    scratch_ = std::move(*dir);
    dir_ = scratch_.path();
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      (void)support::posix::wait_for_exit(pid_);
    }
  }

  // Starts trellgate with `args` after the ready file and waits for its port.
  int start(std::vector<std::string> args) {
    ready_ = dir_ / "ready.port";
    args.insert(args.begin(), {TRELLGATE_PATH, "--ready-file", ready_.string()});
    auto stdin_pipe = support::posix::make_pipe();
    if (!stdin_pipe) return 0;
    support::posix::SpawnOptions options;
    options.stdio = {support::posix::StreamSource::from(stdin_pipe->read.get()),
                     support::posix::StreamSource::null_device(), support::posix::StreamSource::null_device()};
    auto pid = support::posix::spawn_program(args, options);
    if (!pid) return 0;
    pid_ = *pid;
    stdin_write_ = std::move(stdin_pipe->write);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!fs::exists(ready_) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    std::ifstream in(ready_);
    int port = 0;
    in >> port;
    return port;
  }

  // The body and the status code, as curl reports them through the proxy.
  std::string curl(int proxy_port, const std::string& url, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"-s",
                                     "-o",
                                     "-",
                                     "-w",
                                     " %{http_code}",
                                     "--max-time",
                                     "10",
                                     "--proxy",
                                     "http://127.0.0.1:" + std::to_string(proxy_port)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    return test_support::run_program("curl", args).out;
  }

  support::posix::TempDir scratch_;
  fs::path dir_;
  fs::path ready_;
  pid_t pid_ = -1;
  UniqueFd stdin_write_;
};

TEST_F(TrellgateProgram, ForwardsAllowedHostsAndRefusesOthersWith403) {
  test_support::LoopbackHttpServer server;
  int port = start({"--bind-address", "127.0.0.1", "--default-policy", "block", "--allow-host", "localhost"});
  ASSERT_GT(port, 0);
  // The ready file was published whole: nothing but the port and a newline.
  EXPECT_EQ(test_support::read_file(ready_), std::to_string(port) + "\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << "no temporary file is left beside it";

  const std::string origin = ":" + std::to_string(server.port());
  EXPECT_EQ(curl(port, "http://localhost" + origin + "/allowed"), "hello /allowed 200");
  EXPECT_EQ(curl(port, "http://127.0.0.1" + origin + "/refused"), "trellgate: host 127.0.0.1 is blocked\n 403");
  // The same through a tunnel.
  EXPECT_EQ(curl(port, "http://localhost" + origin + "/tunnel", {"--proxytunnel"}), "hello /tunnel 200");
  EXPECT_EQ(curl(port, "http://127.0.0.1" + origin + "/tunnel", {"--proxytunnel", "-w", " %{http_connect}"}), " 403");

  auto heads = server.heads();
  ASSERT_EQ(heads.size(), 2u) << "refused requests never reach the server";
  EXPECT_TRUE(heads[0].starts_with("GET /allowed HTTP/1.1\r\n")) << heads[0];
  EXPECT_NE(heads[0].find("Connection: close\r\n"), std::string::npos);
}

TEST_F(TrellgateProgram, BlockListAppliesUnderDefaultAllow) {
  test_support::LoopbackHttpServer server;
  int port = start({"--default-policy", "allow", "--block-host", "localhost"});
  ASSERT_GT(port, 0);
  const std::string origin = ":" + std::to_string(server.port());
  EXPECT_EQ(curl(port, "http://127.0.0.1" + origin + "/ok"), "hello /ok 200");
  EXPECT_EQ(curl(port, "http://localhost" + origin + "/no"), "trellgate: host localhost is blocked\n 403");
}

TEST_F(TrellgateProgram, BoundsItsConnections) {
  test_support::LoopbackHttpServer server;
  int port = start({"--default-policy", "block", "--allow-host", "localhost"});
  ASSERT_GT(port, 0);
  auto connect_to_proxy = [port] {
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  // Clients that connect and say nothing hold every place.
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 64; ++i) idle.push_back(connect_to_proxy());
  UniqueFd extra = connect_to_proxy();
  std::string answer;
  char chunk[256];
  for (;;) {
    auto got = support::posix::receive_some(extra.get(), chunk);
    if (!got || *got == 0) break;
    answer.append(chunk, *got);
  }
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 503 ")) << answer;

  // Their places come back once they leave.
  idle.clear();
  const std::string origin = ":" + std::to_string(server.port());
  std::string served;
  for (int i = 0; i < 100 && served != "hello /again 200"; ++i) {
    served = curl(port, "http://localhost" + origin + "/again");
    if (served != "hello /again 200") std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(served, "hello /again 200");
}

TEST_F(TrellgateProgram, EndsOnSigtermAndWhenItsInputCloses) {
  ASSERT_GT(start({}), 0);
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  auto status = exit_within(pid_, 5s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  pid_ = -1;

  fs::remove(ready_);
  ASSERT_GT(start({}), 0);
  stdin_write_.reset();
  status = exit_within(pid_, 5s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  pid_ = -1;
}

TEST_F(TrellgateProgram, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--ready-file"}, {"--ready-file", "x", "--default-policy", "maybe"}, {"--ready-file", "x", "--port", "1"}};
  for (const auto& args : cases) {
    EXPECT_EQ(test_support::run_program(TRELLGATE_PATH, args).status, 2) << ::testing::PrintToString(args);
  }
}

}  // namespace
