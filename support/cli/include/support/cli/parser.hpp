#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "support/cli/command.hpp"

namespace support::cli {

// What the command line held, by option id.
class ParsedArgs {
 public:
  // The value of an option with a value, or of the positional argument.
  std::optional<std::string> value(std::string_view id) const;
  // Whether a switch was given.
  bool flag(std::string_view id) const;

  void set_value(std::string id, std::string value) { values_[std::move(id)] = std::move(value); }
  void set_flag(std::string id) { flags_.insert(std::move(id)); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
};

// The parser never prints or exits; the program decides what to do:
// help goes to standard output with status 0, a usage error to standard
// error with status 2.
struct ParseOutcome {
  enum class Kind { Parsed, Help, UsageError };

  Kind kind = Kind::Parsed;
  ParsedArgs args;   // filled for Parsed
  std::string text;  // the help text or the usage error message

  static constexpr int kHelpStatus = 0;
  static constexpr int kUsageErrorStatus = 2;
};

// `args` excludes the program name. "-h" and "--help" ask for help.
ParseOutcome parse(const CommandSyntax& command, std::span<const std::string> args);

// Generated texts, each ending with a line feed.
std::string render_help(const CommandSyntax& command);
std::string render_usage_line(const CommandSyntax& command);

}  // namespace support::cli
