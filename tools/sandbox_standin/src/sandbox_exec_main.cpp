// Stand-in for the system's sandbox-exec: applies a profile given as a file
// (-f) or as text (-p) to itself through sandbox_init, then runs the command.

#include <sandbox.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "support/posix/io.hpp"

namespace {

constexpr int kUsageStatus = 64;
constexpr int kProfileStatus = 65;

int usage() {
  std::cerr << "usage: sandbox-exec [-f profile-file] [-p profile-text] command [arguments ...]\n";
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  std::string profile;
  bool have_profile = false;
  int index = 1;
  while (index < argc && argv[index][0] == '-') {
    std::string_view option = argv[index];
    if (option == "--") {
      ++index;
      break;
    }
    if ((option != "-f" && option != "-p") || index + 1 >= argc || have_profile) return usage();
    const char* value = argv[index + 1];
    if (option == "-p") {
      profile = value;
    } else {
      auto text = support::posix::read_file(value);
      if (!text) {
        std::cerr << "sandbox-exec: " << value << ": " << std::strerror(text.error()) << "\n";
        return kProfileStatus;
      }
      profile = std::move(*text);
    }
    have_profile = true;
    index += 2;
  }
  if (!have_profile || index >= argc) return usage();

  char* error = nullptr;
  if (sandbox_init(profile.c_str(), 0, &error) != 0) {
    std::cerr << "sandbox-exec: " << (error != nullptr ? error : "sandbox_init failed") << "\n";
    sandbox_free_error(error);
    return kProfileStatus;
  }
  execvp(argv[index], argv + index);
  int saved = errno;
  std::cerr << "sandbox-exec: " << argv[index] << ": " << std::strerror(saved) << "\n";
  return saved == ENOENT ? 127 : 126;
}
