// Runs the built cagerun program and compares its status and both output
// streams byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/files.hpp"
#include "test_support/run_program.hpp"

namespace {

test_support::RunResult run_cagerun(const std::vector<std::string>& args) {
  return test_support::run_program(CAGERUN_PATH, args);
}

class CagerunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("cagerun_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write_file(const std::string& name, const std::string& content) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path dir_;
};

// {"version":"1.0"}: a request of an unregistered contract version.
constexpr const char* kUnregisteredBase64 = "eyJ2ZXJzaW9uIjoiMS4wIn0=";
constexpr const char* kUnsupportedVersion =
    "Request error\nConfiguration parse error: Unsupported contract version. Registered versions are: "
    "0.6.0-alpha, 0.7.0-alpha, 0.8.0-alpha, 0.9.0-alpha, 0.10.0-alpha\n";

TEST_F(CagerunProgram, HelpGoesToStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    auto r = run_cagerun({flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        r.out.starts_with("cagerun - macOS sandbox executor for SARN\n\nUsage: cagerun [OPTIONS] [CONFIG_PATH]\n"))
        << r.out;
    EXPECT_NE(r.out.find("--log-file <LOG_FILE>"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CagerunProgram, UsageErrorSuggestsTheSimilarOption) {
  auto r = run_cagerun({"--confg", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: unexpected argument '--confg' found\n\n  tip: a similar argument exists: '--config'\n\n"
            "Usage: cagerun [OPTIONS] [CONFIG_PATH]\n\nFor more information, try '--help'.\n");
}

TEST_F(CagerunProgram, NoSource) {
  auto r = run_cagerun({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: No config provided. Use a positional path, --config, or --config-base64\n");
}

TEST_F(CagerunProgram, LoadFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string missing = (dir_ / "missing.json").string();
  const Case cases[] = {
      {{"--config-base64", "e30"}, "Request error\nConfiguration parse error: Failed to decode base64 configuration\n"},
      {{"--config-base64", "/w=="},
       "Request error\nConfiguration parse error: Base64 decoded content is not valid UTF-8\n"},
      {{missing}, "Request error\nConfiguration parse error: Configuration file not found: " + missing + "\n"},
      {{"--config", dir_.string()},
       "Request error\nConfiguration parse error: Failed to read configuration file '" + dir_.string() +
           "': Is a directory (os error 21)\n"},
      {{"--config-base64", kUnregisteredBase64}, kUnsupportedVersion},
  };
  for (const auto& c : cases) {
    auto r = run_cagerun(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(CagerunProgram, SourcePriority) {
  const std::string good = write_file("good.json", R"({"version":"1.0"})");
  const std::string missing = (dir_ / "missing.json").string();
  // Base64 wins over both paths; --config over the positional path.
  auto r = run_cagerun({missing, "--config", missing, "--config-base64", kUnregisteredBase64});
  EXPECT_EQ(r.err, kUnsupportedVersion);
  r = run_cagerun({missing, "--config", good});
  EXPECT_EQ(r.err, kUnsupportedVersion);
  r = run_cagerun({good, "--config", missing});
  EXPECT_EQ(r.err, "Request error\nConfiguration parse error: Configuration file not found: " + missing + "\n");
}

TEST_F(CagerunProgram, LogFileInMissingDirectoryWarns) {
  const std::string log = (dir_ / "nowhere" / "run.log").string();
  auto r = run_cagerun({"--log-file", log, "--config-base64", kUnregisteredBase64});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Warning: could not open log file '" + log + "': No such file or directory (os error 2)\n" +
                       kUnsupportedVersion);
}

TEST_F(CagerunProgram, LogFileAndDebug) {
  const std::string log = (dir_ / "run.log").string();
  auto r = run_cagerun({"--debug", "--log-file", log, "--config-base64", "e30"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Configuration parse error: Failed to decode base64 configuration\n");
  EXPECT_EQ(r.err, "Request error\n");
  const std::string text = test_support::read_file(log);
  EXPECT_TRUE(text.starts_with("[")) << text;
  EXPECT_TRUE(text.ends_with("] Configuration parse error: Failed to decode base64 configuration\n")) << text;
}

}  // namespace
