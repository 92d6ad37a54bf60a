#include "test_support/run_program.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <cstring>
#include <string_view>

#include "support/posix/child_status.hpp"
#include "support/posix/io.hpp"
#include "support/posix/spawn.hpp"
#include "support/posix/unique_fd.hpp"

extern char** environ;

namespace test_support {
namespace {

using support::posix::StreamSource;
using support::posix::UniqueFd;

// This process's environment with `changes` applied.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& change : changes) replaced = replaced || change.first == name;
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
  return entries;
}

// Reads both pipes until each reaches its end.
void drain(UniqueFd out, UniqueFd err, RunResult& result) {
  UniqueFd* ends[2] = {&out, &err};
  std::string* sinks[2] = {&result.out, &result.err};
  while (out || err) {
    pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
    if (auto polled = support::posix::poll_fds(fds, -1); !polled) {
      ADD_FAILURE() << "poll failed: " << std::strerror(polled.error());
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      auto got = support::posix::read_some(ends[i]->get(), buffer);
      if (got && *got > 0) {
        sinks[i]->append(buffer, *got);
      } else {
        ends[i]->reset();
      }
    }
  }
}

}  // namespace

RunResult run_program(const std::string& path, const std::vector<std::string>& args, const RunOptions& options) {
  RunResult result;
  auto out = support::posix::make_pipe();
  auto err = support::posix::make_pipe();
  if (!out || !err) {
    ADD_FAILURE() << "pipe failed: " << std::strerror(out ? err.error() : out.error());
    return result;
  }

  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  support::posix::SpawnOptions spawn;
  spawn.stdio = {StreamSource::null_device(), StreamSource::from(out->write.get()),
                 StreamSource::from(err->write.get())};
  spawn.environment = child_environment(options.env);
  spawn.working_directory = options.working_directory.string();
  spawn.search_path = true;
  auto pid = support::posix::spawn_program(argv, spawn);
  out->write.reset();
  err->write.reset();
  if (!pid) {
    ADD_FAILURE() << "could not start " << path << ": " << std::strerror(pid.error());
    return result;
  }

  drain(std::move(out->read), std::move(err->read), result);
  auto status = support::posix::wait_for_exit(*pid);
  if (!status) {
    ADD_FAILURE() << "waitpid failed: " << std::strerror(status.error());
    return result;
  }
  result.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return result;
}

}  // namespace test_support
