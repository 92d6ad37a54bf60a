#include <string>
#include <vector>

#include "host_parser.hpp"
#include "percent_encoding.hpp"
#include "support/text/utf8.hpp"
#include "support/url/url.hpp"

namespace support::url {

namespace {

using detail::EncodeSet;

constexpr int kEof = -1;

enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

Unexpected<ParseError> fail(ParseErrorKind kind) { return Unexpected<ParseError>(ParseError(kind)); }

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// Trims leading and trailing C0 controls and spaces and drops every tab and
// newline, as browsers do before parsing.
std::string clean_input(std::string_view raw) {
  std::size_t start = 0;
  std::size_t end = raw.size();
  while (start < end && static_cast<unsigned char>(raw[start]) <= 0x20) ++start;
  while (end > start && static_cast<unsigned char>(raw[end - 1]) <= 0x20) --end;
  std::string cleaned;
  cleaned.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') cleaned += raw[i];
  }
  return support::text::repair_utf8(cleaned);
}

class Parser {
 public:
  explicit Parser(std::string input) : input_(std::move(input)) {}

  Result<Url, ParseError> run();

 private:
  int at(std::size_t i) const { return i < input_.size() ? static_cast<unsigned char>(input_[i]) : kEof; }
  bool remaining_starts_with(std::string_view s) const {
    return pointer_ + 1 <= input_.size() && std::string_view(input_).substr(pointer_ + 1).starts_with(s);
  }
  bool ends_authority(int c) const { return c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\'); }
  void shorten_path() {
    if (url_.scheme == "file" && path_.size() == 1 && is_normalized_windows_drive_letter(path_[0])) return;
    if (!path_.empty()) path_.pop_back();
  }

  std::string input_;
  std::size_t pointer_ = 0;
  Url url_;
  bool special_ = false;
  std::vector<std::string> path_;
  std::string opaque_path_;
  bool has_opaque_path_ = false;
};

Result<Url, ParseError> Parser::run() {
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;

  for (;; ++pointer_) {
    const int c = at(pointer_);
    switch (state) {
      case State::scheme_start:
        if (!is_alpha(c)) return fail(ParseErrorKind::relative_url_without_base);
        buffer += to_lower(c);
        state = State::scheme;
        break;

      case State::scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer += to_lower(c);
        } else if (c == ':') {
          url_.scheme = std::move(buffer);
          buffer.clear();
          special_ = is_special_scheme(url_.scheme);
          if (url_.scheme == "file") {
            state = State::file;
          } else if (special_) {
            state = State::special_authority_slashes;
          } else if (remaining_starts_with("/")) {
            state = State::path_or_authority;
            ++pointer_;
          } else {
            has_opaque_path_ = true;
            state = State::opaque_path;
          }
        } else {
          // Without a scheme the text could only be relative, and there is
          // no base to resolve it against.
          return fail(ParseErrorKind::relative_url_without_base);
        }
        break;

      case State::special_authority_slashes:
        if (c == '/' && remaining_starts_with("/")) {
          state = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state = State::special_authority_ignore_slashes;
          --pointer_;
        }
        break;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          --pointer_;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --pointer_;
        }
        break;

      case State::authority:
        if (c == '@') {
          // Everything before the last '@' is user information; an earlier
          // '@' belongs to it.
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (const char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            detail::append_percent_encoded(password_token_seen ? url_.password : url_.username,
                                           static_cast<unsigned char>(b), EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (ends_authority(c)) {
          if (at_sign_seen && buffer.empty()) return fail(ParseErrorKind::empty_host);
          pointer_ -= buffer.size() + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return fail(ParseErrorKind::empty_host);
          auto host = detail::parse_host(buffer, !special_);
          if (!host) return Unexpected<ParseError>(host.error());
          url_.host = std::move(*host);
          buffer.clear();
          state = State::port;
        } else if (ends_authority(c)) {
          --pointer_;
          if (special_ && buffer.empty()) return fail(ParseErrorKind::empty_host);
          auto host = detail::parse_host(buffer, !special_);
          if (!host) return Unexpected<ParseError>(host.error());
          url_.host = std::move(*host);
          buffer.clear();
          state = State::path_start;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;

      case State::port:
        if (is_digit(c)) {
          buffer += static_cast<char>(c);
        } else if (ends_authority(c)) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (const char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return fail(ParseErrorKind::invalid_port);
            }
            if (default_port(url_.scheme) == port) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::path_start;
          --pointer_;
        } else {
          return fail(ParseErrorKind::invalid_port);
        }
        break;

      case State::file:
        url_.host = "";
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else {
          state = State::path;
          --pointer_;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          state = State::path;
          --pointer_;
        }
        break;

      case State::file_host:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/x" names a drive, not a host; the buffer starts the
            // path.
            state = State::path;
          } else if (buffer.empty()) {
            url_.host = "";
            state = State::path_start;
          } else {
            auto host = detail::parse_host(buffer, false);
            if (!host) return Unexpected<ParseError>(host.error());
            url_.host = *host == "localhost" ? "" : std::move(*host);
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::path_start:
        if (special_) {
          state = State::path;
          if (c != '/' && c != '\\') --pointer_;
        } else if (c == '?') {
          url_.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url_.fragment.emplace();
          state = State::fragment;
        } else if (c != kEof) {
          state = State::path;
          if (c != '/') --pointer_;
        }
        break;

      case State::path: {
        const bool slash = c == '/' || (special_ && c == '\\');
        if (c == kEof || slash || c == '?' || c == '#') {
          if (is_double_dot(buffer)) {
            shorten_path();
            if (!slash) path_.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slash) path_.emplace_back();
          } else {
            if (url_.scheme == "file" && path_.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            path_.push_back(std::move(buffer));
          }
          buffer.clear();
          if (c == '?') {
            url_.query.emplace();
            state = State::query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state = State::fragment;
          }
        } else {
          detail::append_percent_encoded(buffer, static_cast<unsigned char>(c), EncodeSet::path);
        }
        break;
      }

      case State::opaque_path:
        if (c == '?') {
          url_.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url_.fragment.emplace();
          state = State::fragment;
        } else if (c != kEof) {
          detail::append_percent_encoded(opaque_path_, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (c == '#') {
          url_.fragment.emplace();
          state = State::fragment;
        } else if (c != kEof) {
          detail::append_percent_encoded(*url_.query, static_cast<unsigned char>(c),
                                         special_ ? EncodeSet::special_query : EncodeSet::query);
        }
        break;

      case State::fragment:
        if (c != kEof) {
          detail::append_percent_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
        }
        break;
    }
    // A state that stepped back at the end sees the end once more.
    if (pointer_ == input_.size()) break;
  }

  if (has_opaque_path_) {
    url_.path = std::move(opaque_path_);
  } else {
    for (const auto& segment : path_) {
      url_.path += '/';
      url_.path += segment;
    }
  }
  return std::move(url_);
}

}  // namespace

Result<Url, ParseError> parse(std::string_view input) { return Parser(clean_input(input)).run(); }

}  // namespace support::url
