// Runs every input of the corpus through our parser and through node's own
// URL class and requires both to agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/json/reader.hpp"
#include "support/json/writer.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/url/url.hpp"
#include "test_support/run_program.hpp"

namespace support::url {
namespace {

std::vector<std::string> read_corpus() {
  std::ifstream file(URL_TESTS_DIR "/node_oracle_corpus.txt");
  EXPECT_TRUE(file.is_open());
  std::vector<std::string> inputs;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (line.empty() || line.front() == '#') continue;
    auto input = support::json::parse(line);
    if (!input || !input->is_string()) {
      ADD_FAILURE() << "corpus line " << number << " is not a JSON string: " << line;
      continue;
    }
    inputs.push_back(input->as_string());
  }
  return inputs;
}

std::string result_json(const std::string& input) {
  const auto parsed = parse(input);
  std::string out = "{\"input\":" + support::json::quoted(input) + ",\"ok\":" + (parsed ? "true" : "false");
  if (parsed) {
    out += ",\"scheme\":" + support::json::quoted(parsed->scheme);
    out += ",\"host\":" + support::json::quoted(parsed->host.value_or(""));
    out += ",\"port\":" + support::json::quoted(parsed->port ? std::to_string(*parsed->port) : "");
    out += ",\"href\":" + support::json::quoted(parsed->href());
  }
  return out + "}";
}

std::string find_node() {
  std::string path = test_support::run_program("/bin/sh", {"-c", "command -v node"}).out;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

TEST(NodeUrlOracle, AgreesOnEveryCorpusInput) {
  const std::string node = find_node();
  if (node.empty()) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "node is required under CI";
    GTEST_SKIP() << "node not found";
  }

  const auto inputs = read_corpus();
  ASSERT_GE(inputs.size(), 200u);

  auto dir = support::posix::TempDir::create("url_oracle_");
  ASSERT_TRUE(dir);
  const std::string results_path = dir->path() + "/results.json";
  {
    std::string json = "[";
    for (std::size_t i = 0; i < inputs.size(); ++i) json += (i ? ",\n" : "") + result_json(inputs[i]);
    json += "]\n";
    std::ofstream(results_path, std::ios::binary) << json;
  }

  const auto result = test_support::run_program(node, {URL_TESTS_DIR "/node_url_oracle.js", results_path});
  const std::string output = result.out + result.err;
  std::istringstream lines(output);
  std::string line;
  bool checked_all = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("MISMATCH ")) {
      ADD_FAILURE() << line;
    } else if (line == "checked " + std::to_string(inputs.size())) {
      checked_all = true;
    }
  }
  EXPECT_TRUE(checked_all) << output;
  EXPECT_EQ(result.status, 0) << output;
}

}  // namespace
}  // namespace support::url
