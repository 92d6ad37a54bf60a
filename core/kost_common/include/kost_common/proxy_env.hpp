#pragma once

#include <string>
#include <string_view>

// Text operations on proxy URLs shared by the network parser, the
// normaliser and the child environment builder. They work on the text, not
// on a parsed URL, so that credentials are found and hidden even in a URL
// that does not parse.
namespace kost_common::proxy_env {

// Drops every tab, line feed and carriage return, then trims leading and
// trailing characters up to and including the space (as a URL parser does
// before reading).
std::string normalize_as_the_url_parser_does(std::string_view url);

struct ProxyUrlParts {
  // The scheme, its colon and the run of "/" or "\" after it; empty when
  // the text does not start with a scheme.
  std::string scheme_part;
  // Up to the next "/", "\", "?" or "#".
  std::string authority;
  std::string rest;
};

// Splits the normalised form of `url`.
ProxyUrlParts split_proxy_authority(std::string_view url);

// The authority holds an "@" (the last one) that is not its first character
// and is not preceded by a lone ":".
bool proxy_url_has_credentials(std::string_view url);

// The URL with its userinfo replaced by "***@"; without credentials the text
// exactly as given.
std::string redact_proxy_url(std::string_view url);

}  // namespace kost_common::proxy_env
