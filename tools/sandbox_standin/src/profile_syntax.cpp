#include "sandbox_standin/profile_syntax.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace sandbox_standin {
namespace {

// Operations the profiles of this system and common hand-written overrides
// use; a trailing "*" names a whole family.
constexpr std::string_view kOperations[] = {
    "default",
    "file*",
    "file-read*",
    "file-read-data",
    "file-read-metadata",
    "file-read-xattr",
    "file-write*",
    "file-write-data",
    "file-write-create",
    "file-write-unlink",
    "file-write-mode",
    "file-write-owner",
    "file-write-times",
    "file-write-xattr",
    "file-ioctl",
    "file-link",
    "file-revoke",
    "file-issue-extension",
    "process*",
    "process-fork",
    "process-exec",
    "process-exec*",
    "process-info*",
    "signal",
    "sysctl*",
    "sysctl-read",
    "sysctl-write",
    "mach*",
    "mach-lookup",
    "mach-register",
    "mach-priv-host-port",
    "network*",
    "network-bind",
    "network-inbound",
    "network-outbound",
    "system*",
    "system-socket",
    "system-audit",
    "system-fsctl",
    "pseudo-tty",
    "iokit*",
    "iokit-open",
    "iokit-get-properties",
    "ipc*",
    "ipc-posix*",
    "ipc-posix-sem",
    "ipc-posix-shm*",
    "ipc-posix-shm-read-data",
    "ipc-posix-shm-write-data",
    "ipc-posix-shm-write-create",
    "ipc-sysv*",
    "user-preference-read",
    "user-preference-write",
    "job-creation",
    "lsopen",
    "appleevent-send",
    "nvram*",
};

// Filters that hold texts, symbols or numbers.
constexpr std::string_view kValueFilters[] = {
    "literal",
    "subpath",
    "prefix",
    "regex",
    "global-name",
    "global-name-regex",
    "local-name",
    "local-name-regex",
    "target",
    "local",
    "remote",
    "iokit-user-client-class",
    "iokit-registry-entry-class",
    "vnode-type",
    "extension",
    "ipc-posix-name",
    "ipc-posix-name-regex",
    "xattr",
    "signing-identifier",
    "preference-domain",
    "socket-domain",
    "socket-type",
    "socket-protocol",
    "sysctl-name",
};

// Filters that combine other filters.
constexpr std::string_view kCombiningFilters[] = {"require-all", "require-any", "require-not"};

constexpr int kMaxDepth = 32;

template <std::size_t N>
bool contains(const std::string_view (&names)[N], std::string_view name) {
  for (std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

enum class Token { open, close, string, regex, symbol, end, bad };

class Checker {
 public:
  Checker(const char* text, char* error, std::size_t error_size)
      : text_(text), error_(error), error_size_(error_size) {}

  bool run() {
    Token token = next();
    if (token != Token::open || next() != Token::symbol || symbol_ != "version" || next() != Token::symbol ||
        symbol_ != "1" || next() != Token::close) {
      if (!failed_) fail("the profile must begin with (version 1)");
      return false;
    }
    for (;;) {
      token = next();
      if (token == Token::end) return true;
      if (token != Token::open) return fail_unexpected(token, "a top-level form");
      if (!top_level_form()) return false;
    }
  }

 private:
  bool top_level_form() {
    if (next() != Token::symbol) return fail_unless_failed("a form must start with its name");
    std::string_view head = symbol_;
    if (head == "allow" || head == "deny") return rule(head);
    if (head == "import") {
      if (next() != Token::string) return fail_unless_failed("import takes one file name");
      if (next() != Token::close) return fail_unless_failed("import takes one file name");
      return true;
    }
    if (head == "version") return fail("(version 1) must appear once, first");
    return fail("unknown form '%.*s'", static_cast<int>(head.size()), head.data());
  }

  bool rule(std::string_view action) {
    bool any_operation = false;
    bool in_filters = false;
    for (;;) {
      Token token = next();
      if (token == Token::close) break;
      if (token == Token::symbol) {
        if (in_filters) {
          return fail("operation '%.*s' after a filter", static_cast<int>(symbol_.size()), symbol_.data());
        }
        if (!contains(kOperations, symbol_)) {
          return fail("unknown operation '%.*s'", static_cast<int>(symbol_.size()), symbol_.data());
        }
        any_operation = true;
        continue;
      }
      if (token == Token::open) {
        if (!any_operation) break;
        in_filters = true;
        if (!filter(1)) return false;
        continue;
      }
      return fail_unexpected(token, "an operation or a filter");
    }
    if (!any_operation) {
      return fail("(%.*s) names no operation", static_cast<int>(action.size()), action.data());
    }
    return true;
  }

  // Called after the filter's opening parenthesis.
  bool filter(int depth) {
    if (depth > kMaxDepth) return fail("filters nested too deeply");
    if (next() != Token::symbol) return fail_unless_failed("a filter must start with its name");
    std::string_view name = symbol_;
    bool combining = contains(kCombiningFilters, name);
    if (!combining && !contains(kValueFilters, name)) {
      return fail("unknown filter '%.*s'", static_cast<int>(name.size()), name.data());
    }
    int arguments = 0;
    for (;;) {
      Token token = next();
      if (token == Token::close) break;
      if (combining) {
        if (token != Token::open) return fail_unexpected(token, "a filter");
        if (!filter(depth + 1)) return false;
      } else if (token != Token::string && token != Token::regex && token != Token::symbol) {
        return fail_unexpected(token, "a filter argument");
      }
      ++arguments;
    }
    if (arguments == 0) {
      return fail("filter '%.*s' takes at least one argument", static_cast<int>(name.size()), name.data());
    }
    return true;
  }

  Token next() {
    if (failed_) return Token::bad;
    for (;;) {
      char c = *pos_;
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == ';') {
        while (*pos_ != '\0' && *pos_ != '\n') ++pos_;
      } else {
        break;
      }
    }
    char c = *pos_;
    if (c == '\0') return Token::end;
    if (c == '(') {
      ++pos_;
      return Token::open;
    }
    if (c == ')') {
      ++pos_;
      return Token::close;
    }
    if (c == '"') return quoted(Token::string);
    if (c == '#' && pos_[1] == '"') {
      ++pos_;
      return quoted(Token::regex);
    }
    const char* start = pos_;
    while (*pos_ != '\0' && std::strchr(" \t\r\n\f\v()\";", *pos_) == nullptr) ++pos_;
    symbol_ = std::string_view(start, static_cast<std::size_t>(pos_ - start));
    return Token::symbol;
  }

  Token quoted(Token kind) {
    int start_line = line_;
    ++pos_;
    while (*pos_ != '"') {
      if (*pos_ == '\0') {
        line_ = start_line;
        fail("unterminated string");
        return Token::bad;
      }
      if (*pos_ == '\n') ++line_;
      if (*pos_ == '\\' && pos_[1] != '\0') ++pos_;
      ++pos_;
    }
    ++pos_;
    return kind;
  }

  bool fail_unexpected(Token token, const char* expected) {
    if (failed_) return false;
    switch (token) {
      case Token::end:
        return fail("unexpected end of profile; expected %s", expected);
      case Token::close:
        return fail("unexpected ')'; expected %s", expected);
      case Token::open:
        return fail("unexpected '('; expected %s", expected);
      case Token::string:
      case Token::regex:
        return fail("unexpected string; expected %s", expected);
      case Token::symbol:
        return fail("unexpected '%.*s'; expected %s", static_cast<int>(symbol_.size()), symbol_.data(), expected);
      case Token::bad:
        break;
    }
    return false;
  }

  bool fail_unless_failed(const char* message) {
    if (failed_) return false;
    return fail("%s", message);
  }

  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    failed_ = true;
    if (error_size_ == 0) return false;
    int used = std::snprintf(error_, error_size_, "line %d: ", line_);
    if (used < 0 || static_cast<std::size_t>(used) >= error_size_) return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error_ + used, error_size_ - static_cast<std::size_t>(used), format, args);
    va_end(args);
    return false;
  }

  const char* text_;
  const char* pos_ = text_;
  char* error_;
  std::size_t error_size_;
  std::string_view symbol_;
  int line_ = 1;
  bool failed_ = false;
};

}  // namespace

bool check_profile_syntax(const char* profile, char* error, std::size_t error_size) {
  if (error_size > 0) error[0] = '\0';
  if (profile == nullptr) {
    if (error_size > 0) std::snprintf(error, error_size, "no profile given");
    return false;
  }
  return Checker(profile, error, error_size).run();
}

}  // namespace sandbox_standin
