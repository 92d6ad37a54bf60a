#include "kost_common/sandbox_runner.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

namespace {

using kost_common::ExecutionRequest;
using kost_common::Logger;
using kost_common::ScriptResponse;
using kost_common::sandbox_process::NativeStdio;
using kost_common::sandbox_process::ProcessError;
using kost_common::sandbox_process::ReadStream;
using kost_common::sandbox_process::SandboxProcess;
using kost_common::sandbox_process::SpawnOutcome;
using kost_common::sandbox_process::StreamCloser;
using kost_common::sandbox_process::WriteStream;

// What the scripted process and back end saw.
struct Journal {
  int spawns = 0;
  int validations = 0;
  bool inherit_stdio = false;
  bool released = false;
  bool killed = false;
};

class ScriptedProcess final : public SandboxProcess {
 public:
  ScriptedProcess(Journal& journal, support::Result<std::int32_t, ProcessError> outcome,
                  std::optional<std::int32_t> exited = std::nullopt)
      : journal_(journal), outcome_(std::move(outcome)), exited_(exited) {}
  ~ScriptedProcess() override { journal_.released = true; }

  std::optional<kost_common::SandboxOutputMetadata> output_metadata() const override { return metadata; }
  support::Result<std::optional<NativeStdio>, ProcessError> take_native_stdio() override { return std::nullopt; }
  std::unique_ptr<WriteStream> take_stdin() override { return nullptr; }
  std::unique_ptr<ReadStream> take_stdout() override { return nullptr; }
  std::unique_ptr<ReadStream> take_stderr() override { return nullptr; }
  support::Result<std::optional<std::int32_t>, ProcessError> try_wait() override { return exited_; }
  std::uint32_t id() const override { return 42; }
  support::Result<void, ProcessError> kill() override {
    journal_.killed = true;
    return {};
  }
  support::Result<std::int32_t, ProcessError> wait() override {
    EXPECT_FALSE(journal_.released);
    return outcome_;
  }
  std::unique_ptr<StreamCloser> stdout_closer() override { return nullptr; }
  std::unique_ptr<StreamCloser> stderr_closer() override { return nullptr; }

  std::optional<kost_common::SandboxOutputMetadata> metadata;

 private:
  Journal& journal_;
  support::Result<std::int32_t, ProcessError> outcome_;
  std::optional<std::int32_t> exited_;
};

// A back end whose spawn and validate answers the test sets.
class ScriptedBackend : public kost_common::sandbox_process::SandboxBackend {
 public:
  SpawnOutcome spawn(const ExecutionRequest&, Logger&, bool inherit_stdio) override {
    ++journal->spawns;
    journal->inherit_stdio = inherit_stdio;
    if (spawn_refusal) return std::unexpected(*spawn_refusal);
    auto process = std::make_unique<ScriptedProcess>(*journal, wait_outcome);
    process->metadata = metadata;
    return process;
  }
  std::optional<ScriptResponse> validate(const ExecutionRequest&) override {
    ++journal->validations;
    return refusal;
  }

  Journal* journal = nullptr;
  std::optional<ScriptResponse> refusal;
  std::optional<ScriptResponse> spawn_refusal;
  support::Result<std::int32_t, ProcessError> wait_outcome = 0;
  std::optional<kost_common::SandboxOutputMetadata> metadata;
};

ScriptResponse refusal(const std::string& message) {
  ScriptResponse response;
  response.error = message;
  response.exit_code = -1;
  return response;
}

class SandboxRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_.journal = &journal_;
    request_.script = "echo hi";
    request_.timeout_ms = 1500;
  }
  ScriptResponse run() {
    kost_common::sandbox_process::Runner<ScriptedBackend> runner(backend_);
    return runner.run(request_, logger_);
  }

  Journal journal_;
  ScriptedBackend backend_;
  ExecutionRequest request_;
  Logger logger_;
};

TEST_F(SandboxRunnerTest, ExitCodesBecomeStatuses) {
  const std::pair<std::int32_t, std::uint8_t> cases[] = {{0, 0}, {3, 4}, {-1, 4}, {255, 4}};
  for (auto [code, status] : cases) {
    Journal journal;
    backend_.journal = &journal;
    backend_.wait_outcome = code;
    ScriptResponse response = run();
    EXPECT_EQ(response.exit_code, code);
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(journal.spawns, 1);
    EXPECT_TRUE(journal.inherit_stdio);
    EXPECT_TRUE(journal.released);
  }
}

TEST_F(SandboxRunnerTest, TimeOutShowsTheRequestTimeOutNotTheErrorText) {
  kost_common::SandboxOutputMetadata metadata;
  metadata.capture_denials = kost_common::models::CaptureDenialsOutput{};
  backend_.metadata = metadata;
  for (ProcessError error :
       {ProcessError::timed_out("Seatbelt: process timed out"), ProcessError::from_errno(ETIMEDOUT)}) {
    journal_.released = false;
    backend_.wait_outcome = std::unexpected(error);
    ScriptResponse response = run();
    EXPECT_EQ(response.error, "script timed out after 1500ms");
    EXPECT_EQ(response.stderr_text, "");
    EXPECT_EQ(response.exit_code, -1);
    EXPECT_EQ(response.status, 5);
    EXPECT_EQ(response.output_metadata, metadata);
    EXPECT_TRUE(journal_.released);
  }
}

TEST_F(SandboxRunnerTest, OtherWaitFailureKeepsItsPrefix) {
  backend_.wait_outcome = std::unexpected(ProcessError::other("wait failed: No child processes (os error 10)"));
  ScriptResponse response = run();
  EXPECT_EQ(response.error, "wait failed: wait failed: No child processes (os error 10)");
  EXPECT_EQ(response.stderr_text, response.error);
  EXPECT_EQ(response.exit_code, -1);
  EXPECT_EQ(response.status, 0);
  EXPECT_TRUE(journal_.released);
}

TEST_F(SandboxRunnerTest, SpawnRefusalPassesThroughUnchanged) {
  backend_.spawn_refusal = refusal("cannot start");
  EXPECT_EQ(run(), refusal("cannot start"));
}

TEST_F(SandboxRunnerTest, DryRunValidatesAndStartsNothing) {
  request_.dry_run = true;
  EXPECT_EQ(run(), ScriptResponse{});
  EXPECT_EQ(journal_.validations, 1);

  backend_.refusal = refusal("back end says no");
  EXPECT_EQ(run(), refusal("back end says no"));

  // The common checks come before the back end's.
  request_.script.clear();
  const ScriptResponse common = run();
  EXPECT_EQ(common.error, "Script content must not be empty.");
  EXPECT_EQ(journal_.validations, 2);
  EXPECT_EQ(journal_.spawns, 0);
}

TEST_F(SandboxRunnerTest, ValidateRunnerIsTheBackEndsValidate) {
  backend_.refusal = refusal("no");
  kost_common::sandbox_process::Runner<ScriptedBackend> runner(backend_);
  EXPECT_EQ(runner.validate_runner(request_), refusal("no"));
}

TEST(SandboxProcessDefaults, KillForTimeoutLeavesAnExitedChildAlone) {
  Journal journal;
  {
    ScriptedProcess exited(journal, 0, 0);
    EXPECT_TRUE(exited.kill_for_timeout());
    EXPECT_FALSE(journal.killed);
    ScriptedProcess running(journal, 0);
    EXPECT_TRUE(running.kill_for_timeout());
    EXPECT_TRUE(journal.killed);
    EXPECT_TRUE(running.warnings().empty());
    EXPECT_EQ(running.stdin_closer(), nullptr);
  }
}

TEST(ProcessErrorText, OsErrorsCarryTheirNumber) {
  EXPECT_EQ(ProcessError::from_errno(ECHILD).display(), "No child processes (os error 10)");
  EXPECT_FALSE(ProcessError::from_errno(ECHILD).is_timeout());
  EXPECT_TRUE(ProcessError::from_errno(ETIMEDOUT).is_timeout());
}

}  // namespace
