#include "support/posix/spawn.hpp"

#include <fcntl.h>
#include <spawn.h>

#include <cerrno>

extern char** environ;

namespace support::posix {
namespace {

// posix_spawn_file_actions_t with its destruction tied to scope.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

support::Result<pid_t, int> spawn_program(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) return std::unexpected(EINVAL);
  FileActions actions;
  for (int target = 0; target < 3; ++target) {
    const StreamSource& source = options.stdio[static_cast<std::size_t>(target)];
    int failed = 0;
    switch (source.kind) {
      case StreamSource::Kind::inherited:
        break;
      case StreamSource::Kind::null_device:
        failed =
            posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        break;
      case StreamSource::Kind::descriptor:
        failed = posix_spawn_file_actions_adddup2(actions.get(), source.fd, target);
        break;
    }
    if (failed != 0) return std::unexpected(failed);
  }
  if (!options.working_directory.empty()) {
    const int failed = posix_spawn_file_actions_addchdir_np(actions.get(), options.working_directory.c_str());
    if (failed != 0) return std::unexpected(failed);
  }

  std::vector<std::string> argv_text = argv;
  std::vector<char*> argv_pointers = c_strings(argv_text);
  std::vector<std::string> environment_text = options.environment.value_or(std::vector<std::string>{});
  std::vector<char*> environment_pointers = c_strings(environment_text);
  char* const* envp = options.environment ? environment_pointers.data() : environ;

  pid_t pid = -1;
  const int failed = options.search_path
                         ? posix_spawnp(&pid, argv_pointers[0], actions.get(), nullptr, argv_pointers.data(), envp)
                         : posix_spawn(&pid, argv_pointers[0], actions.get(), nullptr, argv_pointers.data(), envp);
  if (failed != 0) return std::unexpected(failed);
  return pid;
}

}  // namespace support::posix
