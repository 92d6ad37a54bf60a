#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace support::url {

// UTS #46 ToASCII as URL hosts need it: nontransitional, CheckBidi,
// CheckJoiners, no hyphen or DNS length checks. Input is UTF-8; none when
// the domain is refused.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace support::url
