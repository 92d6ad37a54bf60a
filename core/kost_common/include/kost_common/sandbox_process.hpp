#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kost_common/process_error.hpp"
#include "kost_common/script_response.hpp"
#include "support/result.hpp"

namespace kost_common::sandbox_process {

// Makes a blocked or later read of its stream end as at end of stream.
class StreamCloser {
 public:
  virtual ~StreamCloser() = default;
  virtual void close() = 0;
};

// Duplicated descriptors of a child's standard streams; -1 where absent.
// The receiver owns and closes them.
struct NativeStdio {
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;

  bool operator==(const NativeStdio&) const = default;
};

// A readable end of a child's output. Zero bytes read means end of stream.
class ReadStream {
 public:
  virtual ~ReadStream() = default;
  virtual support::Result<std::size_t, ProcessError> read(std::span<char> buffer) = 0;
};

// The writable end of a child's standard input; released means closed.
class WriteStream {
 public:
  virtual ~WriteStream() = default;
  virtual support::Result<std::size_t, ProcessError> write(std::span<const char> bytes) = 0;
};

// A started sandboxed command. Exit codes are the child's exit status
// (0-255), or -1 when a signal ended it. Releasing the instance kills a
// live child, reaps it and cleans up what the run left behind.
class SandboxProcess {
 public:
  virtual ~SandboxProcess() = default;

  virtual std::vector<std::string> warnings() const { return {}; }
  virtual std::optional<models::SandboxOutputMetadata> output_metadata() const { return std::nullopt; }
  virtual support::Result<std::optional<NativeStdio>, ProcessError> take_native_stdio() = 0;
  virtual std::unique_ptr<WriteStream> take_stdin() = 0;
  virtual std::unique_ptr<StreamCloser> stdin_closer() { return nullptr; }
  virtual std::unique_ptr<ReadStream> take_stdout() = 0;
  virtual std::unique_ptr<ReadStream> take_stderr() = 0;
  // The exit code once the child has exited; never blocks.
  virtual support::Result<std::optional<std::int32_t>, ProcessError> try_wait() = 0;
  virtual std::uint32_t id() const = 0;
  virtual support::Result<void, ProcessError> kill() = 0;
  // Kills a child that has not exited yet.
  virtual support::Result<void, ProcessError> kill_for_timeout();
  virtual support::Result<std::int32_t, ProcessError> wait() = 0;
  virtual std::unique_ptr<StreamCloser> stdout_closer() = 0;
  virtual std::unique_ptr<StreamCloser> stderr_closer() = 0;
};

}  // namespace kost_common::sandbox_process
