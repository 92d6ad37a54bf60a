#pragma once

#include <string_view>

namespace support::url {

// Why a text is not a URL.
enum class ParseErrorKind {
  relative_url_without_base,
  empty_host,
  invalid_domain,
  invalid_port,
  invalid_ipv4,
  invalid_ipv6,
  invalid_domain_character,
};

class ParseError {
 public:
  constexpr explicit ParseError(ParseErrorKind kind) : kind_(kind) {}

  constexpr ParseErrorKind kind() const { return kind_; }

  // "relative URL without a base", "empty host", "invalid international
  // domain name", "invalid port number", "invalid IPv4 address",
  // "invalid IPv6 address" or "invalid domain character".
  std::string_view message() const;

  friend constexpr bool operator==(const ParseError&, const ParseError&) = default;

 private:
  ParseErrorKind kind_;
};

}  // namespace support::url
