#include "kost_common/unix_proxy_coordinator.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "kost_common/logger.hpp"
#include "test_support/child_processes.hpp"
#include "test_support/files.hpp"
#include "test_support/tmpdir_test.hpp"

namespace {

namespace fs = std::filesystem;
using kost_common::Logger;
using kost_common::models::NetworkPolicy;
using kost_common::models::ProxyAddress;
using kost_common::models::ProxyConfig;
using kost_common::unix_proxy_coordinator::parse_ready_port;
using kost_common::unix_proxy_coordinator::UnixProxyCoordinator;
using test_support::entries;

const ProxyConfig kBuiltin{ProxyAddress{"127.0.0.1", std::nullopt, 0}, true};

class ProxyCoordinator : public test_support::TmpdirTest {
 protected:
  // A stand-in trellgate made of `body` (a shell script that gets the real
  // arguments), placed where the coordinator looks for it.
  std::string fake_executable(const std::string& body) {
    fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    fs::path program = bin / "trellgate";
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(program, fs::perms::owner_all);
    return (bin / "cagerun").string();
  }

  support::Result<void, kost_common::KostError> start(UnixProxyCoordinator& coordinator,
                                                      const ProxyConfig& config = kBuiltin) {
    return coordinator.start(config, "127.0.0.1", {"a.test"}, {}, NetworkPolicy::block, logger_);
  }

  Logger logger_;
};

TEST_F(ProxyCoordinator, ConfiguredAddressStartsNothingAndMasksCredentialsInTheLog) {
  UnixProxyCoordinator coordinator("/nonexistent/cagerun");
  ProxyAddress address = ProxyAddress::from_url("http://user:secret@127.0.0.1:3128", "127.0.0.1", 3128);
  ASSERT_TRUE(start(coordinator, ProxyConfig{address, false}));
  EXPECT_EQ(logger_.captured(), "Unix network proxy active: http://***@127.0.0.1:3128\n");
  EXPECT_EQ(coordinator.address(), address) << "the effective address keeps its credentials";
  EXPECT_FALSE(coordinator.test_proxy());

  auto again = start(coordinator, ProxyConfig{address, false});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), "Network proxy error: Unix network proxy is already active");

  coordinator.stop(logger_);
  EXPECT_FALSE(coordinator.address());
  auto none = start(coordinator, ProxyConfig{});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(),
            "Network proxy error: Network proxy enabled but no address or builtin server configured");
}

TEST_F(ProxyCoordinator, StartsTheRealTrellgateAndStopsIt) {
  UnixProxyCoordinator coordinator;  // beside this test program
  ASSERT_TRUE(start(coordinator)) << logger_.captured();
  ASSERT_TRUE(coordinator.test_proxy());
  const std::string temp_dir = coordinator.test_proxy()->temp_dir.path();
  const pid_t pid = coordinator.test_proxy()->pid;
  const std::uint16_t port = coordinator.address()->port;
  EXPECT_EQ(coordinator.address(), (ProxyAddress{"127.0.0.1", std::nullopt, port}));
  EXPECT_EQ(fs::path(temp_dir).parent_path(), tmp_);
  EXPECT_EQ(fs::status(temp_dir).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(coordinator.test_proxy()->ready_file, temp_dir + "/ready.port");

  coordinator.stop(logger_);
  const std::string p = std::to_string(port);
  EXPECT_EQ(logger_.captured(),
            "WARNING: Starting builtin trellgate -- this is for integration testing only, NOT for production use.\n"
            "trellgate listening on 127.0.0.1:" +
                p + "\nUnix network proxy active: http://127.0.0.1:" + p +
                "\nStopping trellgate...\ntrellgate exited.\n");
  EXPECT_FALSE(coordinator.address());
  EXPECT_EQ(entries(tmp_), std::vector<std::string>{});
  EXPECT_EQ(kill(pid, 0), -1) << "reaped";
}

TEST_F(ProxyCoordinator, ReleaseStopsTheProxySilently) {
  pid_t pid = -1;
  {
    UnixProxyCoordinator coordinator;
    ASSERT_TRUE(start(coordinator));
    pid = coordinator.test_proxy()->pid;
    logger_ = Logger();
  }
  EXPECT_EQ(logger_.captured(), "");
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(entries(tmp_), std::vector<std::string>{});
}

TEST_F(ProxyCoordinator, PassesTheArgumentsInOrder) {
  const std::string args_file = out("args.txt");
  UnixProxyCoordinator coordinator(
      fake_executable("printf '%s\\n' \"$@\" > '" + args_file + "'; echo 8123 > \"$2\"; exec sleep 30"));
  ASSERT_TRUE(
      coordinator.start(kBuiltin, "127.0.0.1", {"a.test", "b.test"}, {"c.test"}, NetworkPolicy::allow, logger_));
  const std::string ready = coordinator.test_proxy()->ready_file;
  EXPECT_EQ(test_support::lines_of(test_support::read_file(args_file)),
            (std::vector<std::string>{"--ready-file", ready, "--bind-address", "127.0.0.1", "--default-policy", "allow",
                                      "--allow-host", "a.test", "--allow-host", "b.test", "--block-host", "c.test"}));
  EXPECT_EQ(coordinator.address()->port, 8123);
}

TEST_F(ProxyCoordinator, FailuresNameTheirCauseAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::string body;  // empty: no trellgate at all
    std::string message;
    bool runnable = true;
  };
  const std::string missing_dir = (root_ / "bin").string();
  const Case cases[] = {
      {"missing", "", "trellgate not found at " + missing_dir + "/trellgate"},
      {"not runnable", "exit 0", "Failed to launch trellgate: Permission denied (os error 13)", false},
      {"exits at once", "exit 1", "trellgate exited before becoming ready (status: ExitStatus(unix_wait_status(256)))"},
      {"killed", "kill -KILL $$", "trellgate exited before becoming ready (status: ExitStatus(unix_wait_status(9)))"},
      {"negative port", "echo ' -1' > \"$2\"; exec sleep 30",
       "Invalid port in ready file '-1': invalid digit found in string"},
      {"port too large", "echo 70000 > \"$2\"; exec sleep 30",
       "Invalid port in ready file '70000': number too large to fit in target type"},
      {"empty ready file", ": > \"$2\"; exec sleep 30",
       "Invalid port in ready file '': cannot parse integer from empty string"},
      {"not text", "printf '80\\377' > \"$2\"; exec sleep 30",
       "Failed to read ready file: stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_ / "bin");
    std::string exe = c.body.empty() ? missing_dir + "/cagerun" : fake_executable(c.body);
    if (!c.runnable) fs::permissions(root_ / "bin" / "trellgate", fs::perms::owner_read | fs::perms::owner_write);
    UnixProxyCoordinator coordinator(exe);
    auto started = start(coordinator);
    ASSERT_FALSE(started) << c.name;
    EXPECT_EQ(started.error().display(), "Network proxy error: " + c.message) << c.name;
    EXPECT_FALSE(coordinator.address()) << c.name;
    EXPECT_EQ(entries(tmp_), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(test_support::children_named("sleep"), std::vector<pid_t>{}) << c.name;
  }
}

TEST_F(ProxyCoordinator, DirectoryNamesCountUpWithinARun) {
  UnixProxyCoordinator first(fake_executable("echo 1 > \"$2\"; exec sleep 30"));
  UnixProxyCoordinator second(fake_executable("echo 2 > \"$2\"; exec sleep 30"));
  ASSERT_TRUE(start(first));
  ASSERT_TRUE(start(second));
  auto counter_of = [](const std::string& dir) {
    std::string name = fs::path(dir).filename().string();  // sarn-proxy-{pid}-{counter}-{nanos}
    std::string prefix = "sarn-proxy-" + std::to_string(getpid()) + "-";
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    return std::stoull(name.substr(prefix.size()));
  };
  EXPECT_EQ(counter_of(second.test_proxy()->temp_dir.path()), counter_of(first.test_proxy()->temp_dir.path()) + 1);
}

TEST(ReadyPort, ParsesLikeAnUnsigned16BitNumber) {
  struct Case {
    const char* text;
    int port;  // -1: error
    const char* error;
  };
  const Case cases[] = {
      {" 8123\n", 8123, ""},
      {"+8123", 8123, ""},
      {"65535", 65535, ""},
      {"0", 0, ""},
      {"-1", -1, "invalid digit found in string"},
      {"+", -1, "invalid digit found in string"},
      {"80 80", -1, "invalid digit found in string"},
      {"70000", -1, "number too large to fit in target type"},
      {"99999999999999999999", -1, "number too large to fit in target type"},
      // Digits are taken one by one: whichever problem comes first decides.
      {"70000x", -1, "number too large to fit in target type"},
      {"6553x", -1, "invalid digit found in string"},
      {"x70000", -1, "invalid digit found in string"},
      {" \n", -1, "cannot parse integer from empty string"},
  };
  for (const Case& c : cases) {
    auto port = parse_ready_port(c.text);
    if (c.port >= 0) {
      ASSERT_TRUE(port) << c.text;
      EXPECT_EQ(*port, c.port);
    } else {
      ASSERT_FALSE(port) << c.text;
      EXPECT_EQ(port.error(), c.error) << c.text;
    }
  }
}

}  // namespace
