// What cagerun adds to running a command: the wall time of `cagerun
// request.json` whose command is `true` (cagerun runs it as `/bin/sh -c
// true`), against spawning `/bin/sh -c true` directly and, when bubblewrap is
// installed, against `bwrap --ro-bind / / --dev /dev --proc /proc
// --unshare-pid sh -c true`. The three run in rotating order, so each round
// sees one machine state; the added times are the paired differences to the
// bare spawn of the same round. Wall time is what a user waits; the processor
// time the command and its children used (from wait4) is printed beside it,
// as it hardly depends on how busy the machine is.
//
// usage: cagerun_startup_bench [rounds] [cagerun]
//   (defaults: 400 rounds, the cagerun of this build tree)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "paired_stats.hpp"
#include "support/posix/child_status.hpp"
#include "support/posix/spawn.hpp"
#include "support/posix/temp_paths.hpp"

namespace {

using Command = std::vector<std::string>;

struct Times {
  double wall_ms = 0;
  double cpu_ms = 0;
};

double milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Processor time of the children reaped so far, this process's own excluded.
double children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// One child at a time, so the children's processor time grows by this
// command's (with the children it reaped itself) across the wait.
Times spawn_and_wait(const Command& command) {
  support::posix::SpawnOptions options;
  options.stdio[1] = support::posix::StreamSource::null_device();
  options.stdio[2] = support::posix::StreamSource::null_device();
  const double cpu_before = children_cpu_ms();
  const auto start = bench::Clock::now();
  auto pid = support::posix::spawn_program(command, options);
  if (!pid) {
    std::fprintf(stderr, "cannot start %s\n", command[0].c_str());
    std::exit(1);
  }
  auto status = support::posix::wait_for_exit(*pid);
  const auto end = bench::Clock::now();
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    std::fprintf(stderr, "%s failed\n", command[0].c_str());
    std::exit(1);
  }
  return Times{bench::milliseconds(start, end), children_cpu_ms() - cpu_before};
}

// bubblewrap's absolute path, or empty when it is not installed or cannot
// make its namespaces here.
std::string find_bwrap() {
  for (const char* candidate : {"/usr/bin/bwrap", "/usr/local/bin/bwrap", "/bin/bwrap"}) {
    if (access(candidate, X_OK) != 0) continue;
    const std::string probe =
        std::string(candidate) + " --ro-bind / / --dev /dev --proc /proc --unshare-pid sh -c true >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return candidate;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;

  auto dir = support::posix::TempDir::create("cagerun_bench_");
  if (!dir) {
    std::fprintf(stderr, "cannot create a directory in %s\n", support::posix::temp_directory().c_str());
    return 1;
  }
  const std::string request = dir->path() + "/request.json";
  std::ofstream(request) << R"({"version":"0.10.0-alpha","containment":"seatbelt","process":{"commandLine":"true"}})";

  const std::string cagerun = argc > 2 ? argv[2] : CAGERUN_PATH;
  std::vector<Command> commands = {{"/bin/sh", "-c", "true"}, {cagerun, request}};
  const std::string bwrap = find_bwrap();
  if (!bwrap.empty()) {
    commands.push_back(
        {bwrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--unshare-pid", "sh", "-c", "true"});
  }

  std::vector<Times> last(commands.size());
  std::vector<std::function<double()>> sides;
  for (std::size_t k = 0; k < commands.size(); ++k) {
    sides.emplace_back([&, k] {
      last[k] = spawn_and_wait(commands[k]);
      return last[k].wall_ms;
    });
  }
  // Each side's processor times, in round order, kept beside the wall times.
  std::vector<std::vector<double>> cpu(commands.size());
  std::vector<std::function<double()>> recorded;
  for (std::size_t k = 0; k < commands.size(); ++k) {
    recorded.emplace_back([&, k] {
      const double wall = sides[k]();
      cpu[k].push_back(last[k].cpu_ms);
      return wall;
    });
  }
  bench::interleaved(10, sides);  // warm the caches
  const auto times = bench::interleaved(static_cast<std::size_t>(rounds), recorded);

  const auto cagerun_added = bench::differences(times[1], times[0]);
  const auto cagerun_cpu_added = bench::differences(cpu[1], cpu[0]);
  std::printf("rounds: %d\n", rounds);
  bench::print("sh -c true", bench::spread(times[0]), "ms");
  bench::print("cagerun (command true)", bench::spread(times[1]), "ms");
  bench::print("cagerun added (paired difference)", bench::spread(cagerun_added), "ms");
  bench::print("  processor time added", bench::spread(cagerun_cpu_added), "ms");
  if (bwrap.empty()) {
    std::printf("bwrap: not installed or not usable here, column skipped\n");
    return 0;
  }
  const auto bwrap_added = bench::differences(times[2], times[0]);
  const auto bwrap_cpu_added = bench::differences(cpu[2], cpu[0]);
  bench::print("bwrap (sh -c true)", bench::spread(times[2]), "ms");
  bench::print("bwrap added (paired difference)", bench::spread(bwrap_added), "ms");
  bench::print("  processor time added", bench::spread(bwrap_cpu_added), "ms");
  const double ratio = bench::spread(cagerun_added).median / bench::spread(bwrap_added).median;
  std::printf("%-44s %10.3f     (median added / median added)\n", "ratio cagerun added : bwrap added", ratio);
  bench::print("  per-round ratio", bench::spread(bench::ratios(cagerun_added, bwrap_added)), "");
  std::printf("%-44s %10.3f\n", "  processor time ratio",
              bench::spread(cagerun_cpu_added).median / bench::spread(bwrap_cpu_added).median);
  return 0;
}
