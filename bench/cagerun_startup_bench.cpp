// Measures the start-up latency cagerun adds to a command: the wall time of
// `cagerun request.json` whose command is `true`, against the wall time of
// spawning `/bin/sh -c true` directly, alternating the two so both see the
// same machine state. Prints medians and the added latency as a ratio.
//
// usage: cagerun_startup_bench [iterations]   (default 200)

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/posix/child_status.hpp"
#include "support/posix/spawn.hpp"
#include "support/posix/temp_paths.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double spawn_and_wait_ms(const std::vector<std::string>& argv) {
  support::posix::SpawnOptions options;
  options.stdio[1] = support::posix::StreamSource::null_device();
  options.stdio[2] = support::posix::StreamSource::null_device();
  auto start = Clock::now();
  auto pid = support::posix::spawn_program(argv, options);
  if (!pid) {
    std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
    std::exit(1);
  }
  auto status = support::posix::wait_for_exit(*pid);
  auto end = Clock::now();
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 200;
  if (iterations < 1) iterations = 1;

  auto dir = support::posix::TempDir::create("cagerun_bench_");
  if (!dir) {
    std::fprintf(stderr, "cannot create a directory in %s\n", support::posix::temp_directory().c_str());
    return 1;
  }
  const std::string request = dir->path() + "/request.json";
  std::ofstream(request) << R"({"version":"0.10.0-alpha","containment":"seatbelt","process":{"commandLine":"true"}})";

  const std::vector<std::string> bare = {"/bin/sh", "-c", "true"};
  const std::vector<std::string> runner = {CAGERUN_PATH, request};
  for (int i = 0; i < 5; ++i) {  // warm the caches
    spawn_and_wait_ms(bare);
    spawn_and_wait_ms(runner);
  }
  std::vector<double> bare_ms;
  std::vector<double> runner_ms;
  for (int i = 0; i < iterations; ++i) {
    bare_ms.push_back(spawn_and_wait_ms(bare));
    runner_ms.push_back(spawn_and_wait_ms(runner));
  }

  const double b = median(bare_ms);
  const double r = median(runner_ms);
  std::printf("iterations:              %d\n", iterations);
  std::printf("sh -c true (median):     %.3f ms\n", b);
  std::printf("cagerun true (median):   %.3f ms\n", r);
  std::printf("added start-up latency:  %.3f ms\n", r - b);
  std::printf("added latency ratio:     %.2f (added / bare spawn)\n", (r - b) / b);
  std::printf("total ratio:             %.2f (cagerun / bare spawn)\n", r / b);
  return 0;
}
