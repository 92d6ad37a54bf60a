#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"
#include "support/url/parse_error.hpp"

namespace support::url::detail {

// Parses a host and returns its serialization: an ASCII domain, a dotted
// IPv4 address, a bracketed IPv6 address or, for non-special schemes, an
// opaque host.
Result<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

}  // namespace support::url::detail
