// Loading a 4 KB one-shot request (probes, strict read, checks, adapter and
// normalisation, as cagerun loads it once the text is in memory) against a
// RapidJSON DOM parse of the same bytes, in the same run, paired round by
// round. Normalisation asks the file system once per listed path whether it
// exists, for its warnings; that cost is the operating system's, not the
// loader's, so within this program `stat` answers at once that the path
// exists (a directory), without a system call. Rounds alternate between the
// request and the same request with one blank after it, so that nothing kept
// from one load (cagerun loads once per process) helps the next.
//
// usage: request_loading_bench [rounds] [request.json]   (defaults: 3000, bench/data/request_4k.json)

#include <sys/stat.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "kost_common/logger.hpp"
#include "kost_common/request_loading.hpp"
#include "paired_stats.hpp"
#include "support/posix/text_output.hpp"

// Every path exists, at once: see the top of this file.
extern "C" int stat(const char* /*path*/, struct stat* info) noexcept {
  std::memset(info, 0, sizeof *info);
  info->st_mode = S_IFDIR | 0755;
  return 0;
}

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(1);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double load_us(const std::string& text) {
  support::posix::StringOutput console;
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
  const std::string texts[2] = {text, text + " "};

  std::size_t loads = 0;
  std::size_t parses = 0;
  const std::vector<std::function<double()>> sides = {
      [&] { return load_us(texts[loads++ % 2]); },
      [&] { return rapidjson_us(texts[parses++ % 2]); },
  };
  bench::interleaved(50, sides);  // warm up
  const auto times = bench::interleaved(rounds, sides);

  std::printf("request: %zu bytes, rounds: %zu\n", text.size(), rounds);
  bench::print("load (existence checks answered at once)", bench::spread(times[0]), "us");
  bench::print("RapidJSON DOM parse", bench::spread(times[1]), "us");
  bench::print("paired difference (load - RapidJSON)", bench::spread(bench::differences(times[0], times[1])), "us");
  bench::print("paired ratio (load / RapidJSON)", bench::spread(bench::ratios(times[0], times[1])), "");
  std::printf("%-44s %10.3f     (median : median)\n", "ratio load : RapidJSON",
              bench::spread(times[0]).median / bench::spread(times[1]).median);
  return 0;
}
