// Runs every input of the corpus through our parser and through node's own
// URL class and requires both to agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/posix/temp_paths.hpp"
#include "support/url/url.hpp"
#include "test_support/run_program.hpp"

namespace support::url {
namespace {

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The corpus holds one JSON string literal per line, so that controls and
// tabs can be written down; lines starting with '#' are comments.
std::optional<std::string> decode_json_string(std::string_view line) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return std::nullopt;
  line = line.substr(1, line.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    switch (line[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        const auto hex4 = [&](std::size_t at) -> std::optional<std::uint32_t> {
          if (at + 4 > line.size()) return std::nullopt;
          return static_cast<std::uint32_t>(std::stoul(std::string(line.substr(at, 4)), nullptr, 16));
        };
        auto cp = hex4(i + 1);
        if (!cp) return std::nullopt;
        i += 4;
        if (*cp >= 0xD800 && *cp < 0xDC00 && line.substr(i + 1, 2) == "\\u") {
          const auto low = hex4(i + 3);
          if (!low) return std::nullopt;
          *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          i += 6;
        }
        append_utf8(out, *cp);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::vector<std::string> read_corpus() {
  std::ifstream file(URL_TESTS_DIR "/node_oracle_corpus.txt");
  EXPECT_TRUE(file.is_open());
  std::vector<std::string> inputs;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (line.empty() || line.front() == '#') continue;
    auto input = decode_json_string(line);
    if (!input) {
      ADD_FAILURE() << "corpus line " << number << " is not a JSON string: " << line;
      continue;
    }
    inputs.push_back(std::move(*input));
  }
  return inputs;
}

std::string result_json(const std::string& input) {
  const auto parsed = parse(input);
  std::string out = "{\"input\":" + json_string(input) + ",\"ok\":" + (parsed ? "true" : "false");
  if (parsed) {
    out += ",\"scheme\":" + json_string(parsed->scheme);
    out += ",\"host\":" + json_string(parsed->host.value_or(""));
    out += ",\"port\":" + json_string(parsed->port ? std::to_string(*parsed->port) : "");
    out += ",\"href\":" + json_string(parsed->href());
  }
  return out + "}";
}

std::string find_node() {
  FILE* pipe = popen("command -v node", "r");
  if (pipe == nullptr) return {};
  char buffer[4096];
  std::string path;
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) path += buffer;
  pclose(pipe);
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
