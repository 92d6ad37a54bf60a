// Runs cagerun on every case folder under e2e/cases and compares its exit
// status, standard output and standard error byte for byte.
//
// A case folder holds:
//   request.json     the request (optional when args names no request file)
//   args             optional; one argument per line, default "request.json".
//                    {request_base64} stands for the request in Base64, {log}
//                    for a log file in a fresh directory.
//   expected_stdout, expected_stderr, expected_status
//   expected_log     optional; the log file with every "[{seconds}] " line
//                    prefix written as "[T] ".
// New case folders are picked up when this test is rebuilt, which the build
// does on its own when a case file changes.
// cagerun runs inside the case folder, so relative paths in messages stay
// stable. The run's duration varies, so "Runner completed in {n}ms" is
// compared as "Runner completed in {ms}ms".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/text/base64.hpp"
#include "test_support/files.hpp"
#include "test_support/run_program.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

// Replaces the digits between `before` and `after` wherever both surround
// nothing but digits.
std::string replace_digits(const std::string& text, const std::string& before, const std::string& after,
                           const std::string& with) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t start = text.find(before, at);
    if (start == std::string::npos) break;
    std::size_t end = start + before.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == start + before.size() || text.compare(end, after.size(), after) != 0) {
      out.append(text, at, start + before.size() - at);
      at = start + before.size();
      continue;
    }
    out.append(text, at, start - at);
    out += with;
    at = end + after.size();
  }
  out.append(text, at);
  return out;
}

std::string stable_elapsed(const std::string& text) {
  return replace_digits(text, "Runner completed in ", "ms\n", "Runner completed in {ms}ms\n");
}

// Every log-file line starts with "[{seconds}] ".
std::string stable_prefixes(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    out += replace_digits(text.substr(at, end - at), "[", "] ", "[T] ");
    at = end;
  }
  return out;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(E2E_CASES_DIR)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CagerunCase : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    log_dir_ = fs::temp_directory_path() / ("cagerun_case_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::create_directories(log_dir_);
  }
  void TearDown() override { fs::remove_all(log_dir_); }

  fs::path log_dir_;
};

TEST_P(CagerunCase, MatchesExpectedOutput) {
  const fs::path dir = fs::path(E2E_CASES_DIR) / GetParam();
  const fs::path log = log_dir_ / "run.log";

  std::vector<std::string> args;
  if (fs::exists(dir / "args")) {
    std::istringstream lines(read_file(dir / "args"));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
  } else {
    args.push_back("request.json");
  }
  for (std::string& arg : args) {
    if (arg == "{request_base64}") arg = support::text::encode_base64(read_file(dir / "request.json"));
    if (arg == "{log}") arg = log.string();
  }

  test_support::RunOptions options;
  options.working_directory = dir;
  const auto result = test_support::run_program(CAGERUN_PATH, args, options);
  EXPECT_EQ(stable_elapsed(result.err), read_file(dir / "expected_stderr"));
  EXPECT_EQ(stable_elapsed(result.out), read_file(dir / "expected_stdout"));
  EXPECT_EQ(result.status, std::stoi(read_file(dir / "expected_status")));
  if (fs::exists(dir / "expected_log")) {
    EXPECT_EQ(stable_elapsed(stable_prefixes(read_file(log))), read_file(dir / "expected_log"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CagerunCase, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
