// Loading a 4 KB one-shot request (probes, strict read, checks, adapter and
// normalisation, as cagerun loads it once the text is in memory) against a
// RapidJSON DOM parse of the same bytes, in the same run. Normalisation asks
// the file system once per listed path whether it exists, for its warnings;
// that cost belongs to the operating system, so it is measured on its own
// (one stat per path, the same paths) and taken off: the project's time is
// load - stats, paired round by round.
//
// usage: request_loading_bench [rounds] [request.json]   (defaults: 3000, bench/data/request_4k.json)

#include <sys/stat.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "kost_common/logger.hpp"
#include "kost_common/request_loading.hpp"
#include "paired_stats.hpp"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(1);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The paths whose existence normalisation checks.
std::vector<std::string> checked_paths(const rapidjson::Document& request) {
  std::vector<std::string> paths;
  if (!request.HasMember("filesystem")) return paths;
  const auto& filesystem = request["filesystem"];
  for (const char* list : {"readwritePaths", "readonlyPaths", "deniedPaths"}) {
    if (!filesystem.HasMember(list)) continue;
    for (const auto& path : filesystem[list].GetArray()) paths.emplace_back(path.GetString(), path.GetStringLength());
  }
  return paths;
}

double load_us(const std::string& text) {
  std::ostringstream console;
  const auto start = bench::Clock::now();
  kost_common::Logger logger(true, console);
  auto loaded = kost_common::config_parser::parse_exact_sarn_request_json(text, logger);
  const auto end = bench::Clock::now();
  if (!std::holds_alternative<kost_common::models::ExecutionRequest>(loaded)) {
    std::fprintf(stderr, "the request did not load\n%s", logger.captured().c_str());
    std::exit(1);
  }
  return bench::microseconds(start, end);
}

volatile int existing_paths = 0;

double stats_us(const std::vector<std::string>& paths) {
  const auto start = bench::Clock::now();
  int found = 0;
  for (const auto& path : paths) {
    struct stat info {};
    found += ::stat(path.c_str(), &info) == 0;
  }
  const auto end = bench::Clock::now();
  existing_paths = found;  // keeps the calls from being dropped
  return bench::microseconds(start, end);
}

double rapidjson_us(const std::string& text) {
  const auto start = bench::Clock::now();
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  const auto end = bench::Clock::now();
  if (document.HasParseError()) {
    std::fprintf(stderr, "RapidJSON refused the request\n");
    std::exit(1);
  }
  return bench::microseconds(start, end);
}

}  // namespace

int main(int argc, char** argv) {
  const auto rounds = static_cast<std::size_t>(argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000);
  const std::string text = read_file(argc > 2 ? argv[2] : REQUEST_4K_PATH);
  rapidjson::Document parsed;
  parsed.Parse(text.data(), text.size());
  const std::vector<std::string> paths = checked_paths(parsed);

  const std::vector<std::function<double()>> sides = {
      [&] { return load_us(text); },
      [&] { return stats_us(paths); },
      [&] { return rapidjson_us(text); },
  };
  bench::interleaved(50, sides);  // warm up
  const auto times = bench::interleaved(rounds, sides);
  const auto own = bench::differences(times[0], times[1]);

  std::printf("request: %zu bytes, %zu paths checked for existence, rounds: %zu\n", text.size(), paths.size(), rounds);
  bench::print("load (with its existence checks)", bench::spread(times[0]), "us");
  bench::print("one stat per path", bench::spread(times[1]), "us");
  bench::print("load without the checks (paired difference)", bench::spread(own), "us");
  bench::print("RapidJSON DOM parse", bench::spread(times[2]), "us");
  bench::print("paired difference (load - checks - RapidJSON)", bench::spread(bench::differences(own, times[2])),
               "us");
  bench::print("paired ratio (load - checks) : RapidJSON", bench::spread(bench::ratios(own, times[2])), "");
  std::printf("%-44s %10.3f     (median : median)\n", "ratio (load - checks) : RapidJSON",
              bench::spread(own).median / bench::spread(times[2]).median);
  return 0;
}
