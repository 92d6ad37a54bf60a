#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_http_server.hpp"
#include "support/posix/temp_paths.hpp"
#include "test_support/run_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits a bounded time for `pid` to end; its raw status, or nothing.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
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
      waitpid(pid_, nullptr, 0);
    }
    if (stdin_write_ >= 0) close(stdin_write_);
  }

  // Starts trellgate with `args` after the ready file and waits for its port.
  int start(std::vector<std::string> args) {
    ready_ = dir_ / "ready.port";
    args.insert(args.begin(), {TRELLGATE_PATH, "--ready-file", ready_.string()});
    int stdin_pipe[2];
    EXPECT_EQ(pipe2(stdin_pipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_pipe[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(stdin_pipe[0]);
    stdin_write_ = stdin_pipe[1];
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!fs::exists(ready_) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    std::ifstream in(ready_);
    int port = 0;
    in >> port;
    return port;
  }

  // The body and the status code, as curl reports them through the proxy.
  std::string curl(int proxy_port, const std::string& url, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"-s", "-o", "-", "-w", " %{http_code}", "--max-time", "10",
                                     "--proxy", "http://127.0.0.1:" + std::to_string(proxy_port)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    return test_support::run_program("curl", args).out;
  }

  support::posix::TempDir scratch_;
  fs::path dir_;
  fs::path ready_;
  pid_t pid_ = -1;
  int stdin_write_ = -1;
};

TEST_F(TrellgateProgram, ForwardsAllowedHostsAndRefusesOthersWith403) {
  test_support::LoopbackHttpServer server;
  int port = start({"--bind-address", "127.0.0.1", "--default-policy", "block", "--allow-host", "localhost"});
  ASSERT_GT(port, 0);
  // The ready file was published whole: nothing but the port and a newline.
  std::ifstream in(ready_);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, std::to_string(port) + "\n");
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
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  // Clients that connect and say nothing hold every place.
  std::vector<int> idle;
  for (int i = 0; i < 64; ++i) idle.push_back(connect_to_proxy());
  int extra = connect_to_proxy();
  std::string answer;
  char chunk[256];
  for (ssize_t got; (got = recv(extra, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<std::size_t>(got));
  close(extra);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 503 ")) << answer;

  // Their places come back once they leave.
  for (int fd : idle) close(fd);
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
  auto status = wait_for_exit(pid_, 5s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  pid_ = -1;

  fs::remove(ready_);
  ASSERT_GT(start({}), 0);
  close(stdin_write_);
  stdin_write_ = -1;
  status = wait_for_exit(pid_, 5s);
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
