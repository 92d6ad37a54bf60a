#include "runner/engine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_support/files.hpp"

namespace {

using kost_common::ExecutionRequest;
using kost_common::Logger;
using kost_common::ScriptResponse;
using kost_common::models::ContainmentBackend;

// Records the call it gets; answers a fixed response.
class FakeRunner final : public kost_common::ScriptRunner {
 public:
  explicit FakeRunner(int* runs) : runs_(runs) {}
  std::optional<ScriptResponse> validate_runner(const ExecutionRequest&) override { return std::nullopt; }
  ScriptResponse execute(const ExecutionRequest&, Logger&) override { return {}; }
  ScriptResponse run(const ExecutionRequest&, Logger& logger) override {
    ++*runs_;
    logger.log_line("runner ran");
    ScriptResponse response;
    response.exit_code = 7;
    return response;
  }

 private:
  int* runs_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_path_ = std::filesystem::temp_directory_path() /
                ("engine_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    std::filesystem::remove(log_path_);
    request_.script = "true";
  }
  void TearDown() override { std::filesystem::remove(log_path_); }

  std::string log_text() const { return test_support::read_file(log_path_); }

  sarn_engine::run::RunnerFactory fake_factory() {
    return [this] { return std::make_unique<FakeRunner>(&runs_); };
  }

  std::filesystem::path log_path_;
  ExecutionRequest request_;
  int runs_ = 0;
};

TEST_F(EngineTest, UnavailableBackendLeavesItsPolicyHashInTheLogFile) {
  Logger logger;
  ASSERT_TRUE(logger.enable_file_sink(log_path_.string()));
  request_.backend = ContainmentBackend::lxc;
  request_.contract_version = kost_common::models::contract_v0_8_0_alpha;

  auto result = sarn_engine::run::run(request_, logger, fake_factory());

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, kost_common::SarnErrorCode::UnsupportedContainment);
  EXPECT_EQ(result.error().message, "the 'lxc' backend is not available on macOS");
  EXPECT_FALSE(result.error().detail);
  EXPECT_EQ(runs_, 0);
  const std::string text = log_text();
  const std::string head = R"({"event":"sarn.PolicyHash","backend":"lxc","policy_hash":"sha256:)";
  const std::string tail = R"(","config_schema_version":"0.8.0-alpha"})"
                           "\n";
  const std::size_t start = text.find("] ");
  ASSERT_TRUE(text.starts_with("[") && start != std::string::npos) << text;
  const std::string line = text.substr(start + 2);
  ASSERT_EQ(line.size(), head.size() + 64 + tail.size()) << text;
  EXPECT_TRUE(line.starts_with(head)) << text;
  EXPECT_TRUE(line.ends_with(tail)) << text;
  EXPECT_EQ(line.substr(head.size(), 64).find_first_not_of("0123456789abcdef"), std::string::npos) << text;
  // The audit line goes to the file only.
  EXPECT_EQ(logger.captured(), "");
}

TEST_F(EngineTest, SeatbeltRequestRunsThroughItsRunnerAfterTheAuditLine) {
  Logger logger;
  ASSERT_TRUE(logger.enable_file_sink(log_path_.string()));

  auto result = sarn_engine::run::run(request_, logger, fake_factory());

  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_code, 7);
  EXPECT_EQ(runs_, 1);
  const std::string text = log_text();
  const auto hash = text.find("\"event\":\"sarn.PolicyHash\",\"backend\":\"seatbelt\"");
  const auto ran = text.find("runner ran");
  ASSERT_NE(hash, std::string::npos) << text;
  ASSERT_NE(ran, std::string::npos) << text;
  EXPECT_LT(hash, ran);
  EXPECT_NE(text.find("\"config_schema_version\":\"0.10.0-alpha\""), std::string::npos);
}

TEST_F(EngineTest, WithoutLogFileNothingIsWrittenForTheHash) {
  Logger logger;
  request_.backend = ContainmentBackend::windows_sandbox;
  auto result = sarn_engine::run::run(request_, logger, fake_factory());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "the 'windows_sandbox' backend is not available on macOS");
  EXPECT_EQ(logger.captured(), "");
  EXPECT_FALSE(std::filesystem::exists(log_path_));
}

TEST_F(EngineTest, BuildWithoutSeatbeltRunnerRefusesSeatbeltToo) {
  Logger logger;
  auto result = sarn_engine::run::resolve_runner(request_, logger, sarn_engine::run::RunnerFactory{});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "the 'seatbelt' backend is not available on macOS");
}

}  // namespace
