#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"
#include "support/url/parse_error.hpp"

namespace support::url {

// An absolute URL after WHATWG parsing, held in its serialized parts.
struct Url {
  std::string scheme;    // lower case, without the ':'
  std::string username;  // percent-encoded as serialized
  std::string password;  // percent-encoded as serialized
  // Serialized host: ASCII domain, dotted IPv4, bracketed IPv6 or an opaque
  // host as written. Absent when the URL has no host; empty for "file:///".
  std::optional<std::string> host;
  // Absent when no port was given or the port is the scheme's default.
  std::optional<std::uint16_t> port;
  std::string path;                     // serialized path ("/a/b" or an opaque path)
  std::optional<std::string> query;     // without the leading '?'
  std::optional<std::string> fragment;  // without the leading '#'

  // The whole URL in its serialized form.
  std::string href() const;
};

// Parses an absolute URL (there is no base URL).
Result<Url, ParseError> parse(std::string_view input);

// http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);

// The default port of a special scheme; none for file and other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace support::url
