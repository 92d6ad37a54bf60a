#include "kost_common/logger.hpp"

#include <fcntl.h>

#include <chrono>
#include <utility>

#include "support/posix/io.hpp"

namespace kost_common::logger {
namespace {

std::uint64_t seconds_since_epoch() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

std::string format_file_lines(std::string_view text, bool terminate, std::uint64_t seconds) {
  const std::string prefix = "[" + std::to_string(seconds) + "] ";
  std::string out;
  out.reserve(text.size() + prefix.size() * 2 + 1);

  // A final line feed closes the last line instead of opening an empty one.
  // The line stays closed even for text that is not terminated: messages
  // written through write_str carry their own line ends, and dropping them
  // would run the next message into the same file line.
  std::string_view rest = text;
  const bool closed = !rest.empty() && rest.back() == '\n';
  if (closed) rest.remove_suffix(1);

  while (true) {
    const auto newline = rest.find('\n');
    std::string_view piece = rest.substr(0, newline);
    const bool last = newline == std::string_view::npos;
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    out += prefix;
    out += piece;
    if (terminate || closed || !last) out += '\n';
    if (last) break;
    rest.remove_prefix(newline + 1);
  }
  return out;
}

Logger::Logger(bool capture_enabled) : Logger(capture_enabled, support::posix::standard_output()) {}

Logger::Logger(bool capture_enabled, support::posix::TextOutput& console)
    : capture_enabled_(capture_enabled), console_(&console) {}

void Logger::emit(std::string_view text) {
  if (capture_enabled_) {
    captured_ += text;
  } else {
    // Printed at once so the console follows the run as it happens.
    console_->write(text);
  }
}

void Logger::log_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  emit(line);
  write_timestamped_file(text, true);
}

void Logger::write_str(std::string_view text) {
  emit(text);
  write_timestamped_file(text, false);
}

void Logger::warning_line(std::string_view text) {
  warnings_.emplace_back(text);
  write_timestamped_file(text, true);
}

void Logger::log_audit_event(const audit::AuditEvent& event) {
  if (!file_fd_) return;
  write_timestamped_file(event.to_json_line(), true);
}

support::Result<void, std::error_code> Logger::enable_file_sink(const std::string& path) {
  auto fd = support::posix::open_fd(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (!fd) return support::Unexpected(std::error_code(fd.error(), std::system_category()));
  file_fd_ = std::move(*fd);
  return {};
}

void Logger::write_timestamped_file(std::string_view text, bool terminate) {
  if (!file_fd_) return;
  // One write per message keeps lines of concurrent runs from interleaving.
  // Log file failures never stop the run.
  (void)support::posix::write_all(file_fd_.get(), format_file_lines(text, terminate, seconds_since_epoch()));
}

}  // namespace kost_common::logger
