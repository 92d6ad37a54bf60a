#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "kost_common/audit.hpp"
#include "support/posix/text_output.hpp"
#include "support/posix/unique_fd.hpp"
#include "support/result.hpp"

namespace kost_common::logger {

// The log file's lines for one message: every piece of `text` between line
// feeds becomes "[{seconds}] {piece}" with trailing carriage returns removed;
// a final line feed ends the text rather than opening an empty piece. With
// `terminate` every line ends in "\n"; without it the last one stays open
// unless the text itself ended with a line feed.
std::string format_file_lines(std::string_view text, bool terminate, std::uint64_t seconds);

// The single output sink of a run. Log text is collected in a capture buffer
// (or, with capture disabled, printed to the console at once) and, when a log
// file is open, appended there with a time prefix per line. Not thread-safe;
// pass it by reference.
class Logger {
 public:
  // `console` receives the log text when capture is disabled; it must outlive
  // the logger. Defaults to standard output.
  explicit Logger(bool capture_enabled = true);
  Logger(bool capture_enabled, support::posix::TextOutput& console);

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;
  Logger(Logger&& other) noexcept = default;
  Logger& operator=(Logger&& other) noexcept = default;

  // One line: `text` plus "\n".
  void log_line(std::string_view text);
  // Text that already carries its own line ends; format a message completely
  // before handing it over so each line gets one time prefix.
  void write_str(std::string_view text);
  // Collected, and written to the log file only; never printed.
  void warning_line(std::string_view text);
  // Log file only; nothing at all without a file.
  void log_audit_event(const audit::AuditEvent& event);

  // Opens `path` for appending (created with mode 0666 before the umask,
  // never truncated). On failure the logger is unchanged.
  support::Result<void, std::error_code> enable_file_sink(const std::string& path);

  // Writes `text` to the log file, one time prefix per line, in one write.
  // Write errors are ignored. Does nothing without a file.
  void write_timestamped_file(std::string_view text, bool terminate);

  const std::string& captured() const { return captured_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  bool capture_enabled() const { return capture_enabled_; }
  bool has_file_sink() const { return file_fd_.valid(); }

 private:
  void emit(std::string_view text);

  std::string captured_;
  std::vector<std::string> warnings_;
  support::posix::UniqueFd file_fd_;
  bool capture_enabled_ = true;
  support::posix::TextOutput* console_;
};

}  // namespace kost_common::logger

namespace kost_common {
using logger::Logger;
}
