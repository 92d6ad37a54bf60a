// Runs cagerun on every case folder under e2e/cases, compares its exit
// status, standard output and standard error byte for byte, and checks that
// the run left nothing behind.
//
// A case folder holds:
//   request.json     the request (optional when args names no request file)
//   args             optional; one argument per line, default "request.json".
//                    {request_base64} stands for the request in Base64, {log}
//                    for a log file in a fresh directory.
//   expected_stdout, expected_stderr, expected_status
//   expected_log     optional; the log file with every "[{seconds}] " line
//                    prefix written as "[T] ".
//   expected_out/    optional; the files the run leaves in {out}, name for
//                    name and byte for byte (without it, {out} stays empty).
// In request.json, args and every expected text, {out} stands for a fresh
// directory the run may write into, and {loopback_port} for the port of a
// loopback HTTP server started for the case, which answers every request with
// "hello {request target}".
// Every run has a TMPDIR of its own, which must be empty again when it ends,
// and no process the run started may outlive it: this test adopts the run's
// orphans, so a survivor shows up as one of its children.
// New case folders are picked up when this test is rebuilt, which the build
// does on its own when a case file changes.
// cagerun runs inside the case folder, so relative paths in messages stay
// stable. The run's duration varies, so "Runner completed in {n}ms" is
// compared as "Runner completed in {ms}ms".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/text/base64.hpp"
#include "test_support/child_processes.hpp"
#include "test_support/files.hpp"
#include "test_support/loopback_http_server.hpp"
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

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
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
  // Orphans of the runs become this process's children, where they can be
  // seen and ended.
  static void SetUpTestSuite() { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

  void SetUp() override {
    root_ = fs::temp_directory_path() / ("cagerun_case_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::create_directories(tmp());
    fs::create_directories(out());
    const std::string request = read_file(dir() / "request.json");
    const std::string args = read_file(dir() / "args");
    if (request.find("{loopback_port}") != std::string::npos || args.find("{loopback_port}") != std::string::npos) {
      server_.emplace();
    }
  }

  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }

  fs::path dir() const { return fs::path(E2E_CASES_DIR) / GetParam(); }
  fs::path tmp() const { return root_ / "tmp"; }
  fs::path out() const { return root_ / "out"; }

  // A case text with its placeholders filled in.
  std::string filled(const std::string& text) const {
    std::string result = replace_all(text, "{out}", out().string());
    if (server_) result = replace_all(result, "{loopback_port}", std::to_string(server_->port()));
    return result;
  }

  std::string expected(const std::string& name) const { return filled(read_file(dir() / name)); }

  // The arguments of the run; a request with placeholders is filled in and
  // read from the case's own directory.
  std::vector<std::string> arguments() const {
    const std::string request = read_file(dir() / "request.json");
    const std::string request_text = filled(request);
    std::string request_path = "request.json";
    if (request_text != request) {
      request_path = (root_ / "request.json").string();
      std::ofstream(request_path, std::ios::binary) << request_text;
    }
    std::vector<std::string> args;
    if (fs::exists(dir() / "args")) {
      std::istringstream lines(filled(read_file(dir() / "args")));
      for (std::string line; std::getline(lines, line);) args.push_back(line);
    } else {
      args.push_back("request.json");
    }
    for (std::string& arg : args) {
      if (arg == "request.json") arg = request_path;
      if (arg == "{request_base64}") arg = support::text::encode_base64(request_text);
      if (arg == "{log}") arg = (root_ / "run.log").string();
    }
    return args;
  }

  // Every process the run left running is reported and ended; those that
  // have ended are reaped.
  void expect_no_survivors() {
    for (const test_support::ChildProcess& child : test_support::children()) {
      if (!child.zombie) {
        ADD_FAILURE() << "process " << child.pid << " (" << child.name << ") outlived the run";
        ::kill(child.pid, SIGKILL);
      }
      ::waitpid(child.pid, nullptr, 0);
    }
  }

  void expect_output_files() {
    const fs::path wanted = dir() / "expected_out";
    EXPECT_EQ(test_support::entries(out()), test_support::entries(wanted));
    for (const std::string& name : test_support::entries(wanted)) {
      EXPECT_EQ(read_file(out() / name), expected("expected_out/" + name)) << name;
    }
  }

  fs::path root_;
  std::optional<test_support::LoopbackHttpServer> server_;
};

TEST_P(CagerunCase, MatchesExpectedOutputAndLeavesNothingBehind) {
  test_support::RunOptions options;
  options.working_directory = dir();
  options.env = {{"TMPDIR", tmp().string()}};
  const auto result = test_support::run_program(CAGERUN_PATH, arguments(), options);
  EXPECT_EQ(stable_elapsed(result.err), expected("expected_stderr"));
  EXPECT_EQ(stable_elapsed(result.out), expected("expected_stdout"));
  EXPECT_EQ(result.status, std::stoi(read_file(dir() / "expected_status")));
  if (fs::exists(dir() / "expected_log")) {
    EXPECT_EQ(stable_elapsed(stable_prefixes(read_file(root_ / "run.log"))), expected("expected_log"));
  }
  expect_output_files();
  EXPECT_EQ(test_support::entries(tmp()), std::vector<std::string>{}) << "left in TMPDIR";
  expect_no_survivors();
}

INSTANTIATE_TEST_SUITE_P(Cases, CagerunCase, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
