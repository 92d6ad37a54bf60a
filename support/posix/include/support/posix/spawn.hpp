#pragma once

#include <sys/types.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

// Starting a helper program that needs nothing done between fork and exec
// (a sandboxed command does, and is started by its launcher instead).
namespace support::posix {

// Where one of the program's standard streams comes from.
struct StreamSource {
  enum class Kind { inherited, null_device, descriptor };
  Kind kind = Kind::inherited;
  int fd = -1;  // for Kind::descriptor; the caller keeps it open until the spawn returns

  static StreamSource inherited() { return {}; }
  static StreamSource null_device() { return {Kind::null_device, -1}; }
  static StreamSource from(int fd) { return {Kind::descriptor, fd}; }
};

struct SpawnOptions {
  // Standard input, output and error, in this order.
  std::array<StreamSource, 3> stdio{};
  // "NAME=value" lines; nothing keeps this process's environment.
  std::optional<std::vector<std::string>> environment;
  // Where the program starts; empty keeps this process's directory.
  std::string working_directory;
  // A program name without a slash is looked up in PATH.
  bool search_path = false;
};

// The texts as the null-terminated array exec and posix_spawn take; valid
// while `texts` is neither changed nor gone.
std::vector<char*> c_strings(std::vector<std::string>& texts);

// Starts `argv[0]` with `argv` and returns its pid; the error is the errno
// value of the failed start. Descriptors are inherited only where they are
// not close-on-exec, so a caller opens its own with O_CLOEXEC.
support::Result<pid_t, int> spawn_program(const std::vector<std::string>& argv, const SpawnOptions& options = {});

}  // namespace support::posix
