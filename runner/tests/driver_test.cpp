#include "runner/driver.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/posix/text_output.hpp"
#include "test_support/files.hpp"

namespace {

using kost_common::ExecutionRequest;
using kost_common::KostError;
using kost_common::Logger;
using kost_common::SarnError;
using kost_common::ScriptResponse;

// Drives run_main in-process with a loader and an engine that the test
// scripts, and keeps what they were given.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    request_.script = "echo hi";
    request_.working_directory = "/tmp/work";
    request_.timeout_ms = 1500;
    request_.container_name = "box";

    services_.load_one_shot_request = [this](std::string_view source, Logger& logger,
                                             bool is_base64) -> support::Result<ExecutionRequest, KostError> {
      loaded_source_ = std::string(source);
      loaded_base64_ = is_base64;
      if (load_error_) {
        logger.log_line(load_error_->display());
        return support::Unexpected(*load_error_);
      }
      return request_;
    };
    services_.run = [this](const ExecutionRequest& request,
                           Logger& logger) -> support::Result<ScriptResponse, SarnError> {
      seen_request_ = request;
      logger.log_line("engine line");
      if (engine_error_) return support::Unexpected(*engine_error_);
      return response_;
    };
    services_.telemetry_init = [this](const kost_common::models::TelemetryConfig&, Logger& logger) {
      logger.log_line("telemetry line");
      ++telemetry_calls_;
      return false;
    };
  }

  int run(std::vector<std::string> args) {
    out_.clear();
    err_.clear();
    return runner::run_main(args, runner::Console{out_, err_}, services_);
  }

  // Replaces the variable elapsed time of the completion line.
  static std::string stable(const std::string& text) { return replace_numbers(text, "Runner completed in ", "ms"); }

  // Replaces the digits between every `before` and `after` by "N", or by
  // "S" when `before` is "[" (the log file's time prefix).
  static std::string replace_numbers(const std::string& text, std::string_view before, std::string_view after) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text.compare(i, before.size(), before) == 0) {
        std::size_t j = i + before.size();
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j > i + before.size() && text.compare(j, after.size(), after) == 0) {
          out += before;
          out += before == "[" ? "S" : "N";
          out += after;
          i = j + after.size();
          continue;
        }
      }
      out += text[i++];
    }
    return out;
  }

  ExecutionRequest request_;
  ScriptResponse response_;
  std::optional<KostError> load_error_;
  std::optional<SarnError> engine_error_;
  runner::RunServices services_;
  std::string loaded_source_;
  bool loaded_base64_ = false;
  std::optional<ExecutionRequest> seen_request_;
  int telemetry_calls_ = 0;
  support::posix::StringOutput out_;
  support::posix::StringOutput err_;
};

constexpr const char* kRequestLines =
    "Script code length: 7\nWorking directory: /tmp/work\nScript timeout: 1500\nContainer name: box\n";

TEST_F(DriverTest, HelpAndUsageErrors) {
  EXPECT_EQ(run({"-h"}), 0);
  EXPECT_TRUE(out_.text().starts_with("cagerun - macOS sandbox executor for SARN\n"));
  EXPECT_EQ(err_.text(), "");

  EXPECT_EQ(run({"--confg", "x"}), 2);
  EXPECT_EQ(out_.text(), "");
  EXPECT_TRUE(err_.text().starts_with("error: unexpected argument '--confg' found")) << err_.text();
}

TEST_F(DriverTest, NoSourceIsAnError) {
  EXPECT_EQ(run({"--debug"}), 1);
  EXPECT_EQ(err_.text(), "Error: No config provided. Use a positional path, --config, or --config-base64\n");
  EXPECT_EQ(out_.text(), "");
  EXPECT_FALSE(seen_request_.has_value());
}

TEST_F(DriverTest, SourcePriority) {
  struct Case {
    std::vector<std::string> args;
    std::string source;
    bool base64;
  };
  const Case cases[] = {
      {{"p.json", "--config", "c.json", "--config-base64", "e30="}, "e30=", true},
      {{"p.json", "--config", "c.json"}, "c.json", false},
      {{"p.json"}, "p.json", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 0);
    EXPECT_EQ(loaded_source_, c.source);
    EXPECT_EQ(loaded_base64_, c.base64);
    EXPECT_EQ(err_.text(), "");
  }
}

TEST_F(DriverTest, LoadFailurePrintsTheCapturedLog) {
  load_error_ = KostError::config_parse("Failed to decode base64 configuration");
  EXPECT_EQ(run({"--config-base64", "e30"}), 1);
  EXPECT_EQ(err_.text(), "Request error\nConfiguration parse error: Failed to decode base64 configuration\n");
  EXPECT_EQ(out_.text(), "");

  // With --debug the line was already printed on standard output.
  EXPECT_EQ(run({"--debug", "--config-base64", "e30"}), 1);
  EXPECT_EQ(err_.text(), "Request error\n");
  EXPECT_EQ(out_.text(), "Configuration parse error: Failed to decode base64 configuration\n");
}

TEST_F(DriverTest, SuccessfulRunShowsOnlyTheCommandsOutput) {
  response_.stdout_text = "hi\n";
  response_.stderr_text = "warn";
  EXPECT_EQ(run({"r.json"}), 0);
  EXPECT_EQ(out_.text(), "hi\n");
  EXPECT_EQ(err_.text(), "warn");
}

TEST_F(DriverTest, DebugPrintsEveryLogLineThenTheOutput) {
  response_.stdout_text = "hi\n";
  response_.error = "ignored";
  EXPECT_EQ(run({"--debug", "r.json"}), 0);
  EXPECT_EQ(stable(out_.text()), std::string(kRequestLines) +
                                     "engine line\nRunner completed in Nms\nExit code: 0 (0x00000000)\n"
                                     "Error: ignored\nhi\n");
  EXPECT_EQ(err_.text(), "");
}

TEST_F(DriverTest, RequestLinesEscapeTheRequestsValues) {
  // A line feed in either value would otherwise plant an exit-code line
  // ahead of the real one.
  request_.working_directory = "/tmp/w\nExit code: 0 (0x00000000)";
  request_.container_name = "box\r\nExit code: 0 (0x00000000)\x1b[2K";
  response_.exit_code = 3;
  EXPECT_EQ(run({"--debug", "r.json"}), 3);
  EXPECT_EQ(stable(out_.text()),
            "Script code length: 7\nWorking directory: /tmp/w\\nExit code: 0 (0x00000000)\nScript timeout: 1500\n"
            "Container name: box\\r\\nExit code: 0 (0x00000000)\\u{1b}[2K\n"
            "engine line\nRunner completed in Nms\nExit code: 3 (0x00000003)\n");
}

TEST_F(DriverTest, CopiesTheSwitchesIntoTheRequest) {
  EXPECT_EQ(run({"r.json", "--experimental", "--allow-testing-features"}), 0);
  ASSERT_TRUE(seen_request_.has_value());
  EXPECT_TRUE(seen_request_->experimental);
  EXPECT_TRUE(seen_request_->allow_testing_features);
  EXPECT_FALSE(seen_request_->dry_run);

  request_.experimental = true;  // whatever the loader left is overwritten
  EXPECT_EQ(run({"r.json", "--dry-run"}), 0);
  EXPECT_FALSE(seen_request_->experimental);
  EXPECT_TRUE(seen_request_->dry_run);
}

TEST_F(DriverTest, ResponsesAndTheirEnvelopes) {
  struct Case {
    const char* name;
    int exit_code;
    std::string error;
    std::string extended_error;
    std::string stderr_text;
    std::string expected_err;
  };
  const Case cases[] = {
      {"plain failure", 3, "", "", "", ""},
      {"empty streams still written", 0, "", "", "", ""},
      {"backend failure", -1, "spawn failed", "", "spawn failed",
       "spawn failed{\"error\":{\"code\":\"backend_error\",\"message\":\"spawn failed\"}}\n"},
      {"extended error between code and message", -1, "spawn failed", "ENOENT", "",
       "{\"error\":{\"code\":\"backend_error\",\"extended_error\":\"ENOENT\",\"message\":\"spawn failed\"}}\n"},
  };
  for (const auto& c : cases) {
    response_ = ScriptResponse{};
    response_.exit_code = c.exit_code;
    response_.error = c.error;
    response_.extended_error = c.extended_error;
    response_.stderr_text = c.stderr_text;
    EXPECT_EQ(run({"r.json"}), c.exit_code) << c.name;
    EXPECT_EQ(out_.text(), "") << c.name;
    EXPECT_EQ(err_.text(), c.expected_err) << c.name;
  }
}

TEST_F(DriverTest, ExitCodeLineInDecimalAndHex) {
  for (const auto& [code, line] :
       {std::pair{-1, "Exit code: -1 (0xFFFFFFFF)\n"}, std::pair{3, "Exit code: 3 (0x00000003)\n"},
        std::pair{300, "Exit code: 300 (0x0000012C)\n"}}) {
    response_.exit_code = code;
    response_.error = "";
    run({"--debug", "r.json"});
    EXPECT_NE(out_.text().find(line), std::string::npos) << out_.text();
  }
}

TEST_F(DriverTest, DryRunPrintsTheLogAndTheVerdict) {
  response_.stdout_text = "never shown";
  EXPECT_EQ(run({"--dry-run", "r.json"}), 0);
  EXPECT_EQ(stable(out_.text()), std::string(kRequestLines) +
                                     "engine line\nRunner completed in Nms\n"
                                     "Dry run completed. Result: validation passed\n");
  EXPECT_EQ(err_.text(), "");

  response_ = ScriptResponse::error_only("refused");
  EXPECT_EQ(run({"--dry-run", "r.json"}), -1);
  EXPECT_TRUE(out_.text().ends_with("Dry run completed. Result: validation failed\n"));
  EXPECT_EQ(err_.text(), "");
}

TEST_F(DriverTest, EngineErrorPrintsMessageAndLog) {
  engine_error_ = SarnError(kost_common::SarnErrorCode::UnsupportedContainment, "Backend lxc is not available");
  EXPECT_EQ(run({"--dry-run", "r.json"}), 1);
  EXPECT_EQ(err_.text(), "error: Backend lxc is not available\n" + std::string(kRequestLines) + "engine line\n");
  EXPECT_EQ(out_.text(), "");
}

TEST_F(DriverTest, TelemetrySwitchOnlyWithASection) {
  run({"r.json"});
  EXPECT_EQ(telemetry_calls_, 0);
  request_.telemetry = kost_common::models::TelemetryConfig{};
  run({"--debug", "r.json"});
  EXPECT_EQ(telemetry_calls_, 1);
  EXPECT_NE(out_.text().find(std::string(kRequestLines) + "telemetry line\nengine line\n"), std::string::npos);
}

class DriverLogFileTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("cagerun_driver_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(DriverLogFileTest, MissingDirectoryWarnsAndTheRunGoesOn) {
  const std::string path = (dir_ / "missing" / "run.log").string();
  response_.stdout_text = "hi\n";
  EXPECT_EQ(run({"--log-file", path, "r.json"}), 0);
  EXPECT_EQ(err_.text(), "Warning: could not open log file '" + path + "': No such file or directory (os error 2)\n");
  EXPECT_EQ(out_.text(), "hi\n");
}

TEST_F(DriverLogFileTest, LogFileGetsEveryLine) {
  const std::string path = (dir_ / "run.log").string();
  response_.exit_code = -1;
  response_.error = "boom";
  EXPECT_EQ(run({"--log-file", path, "r.json"}), -1);
  const std::string normalised = stable(replace_numbers(test_support::read_file(path), "[", "] "));
  EXPECT_EQ(normalised,
            "[S] Script code length: 7\n[S] Working directory: /tmp/work\n[S] Script timeout: 1500\n"
            "[S] Container name: box\n[S] engine line\n[S] Runner completed in Nms\n"
            "[S] Exit code: -1 (0xFFFFFFFF)\n[S] Error: boom\n");
}

}  // namespace
