#pragma once

#include <string>
#include <string_view>

namespace deskpilot {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one
// replacement per maximal ill-formed subpart (the Unicode recommended practice,
// as the platform's string conversion does).
std::string replaceInvalidUtf8(std::string_view text);

}  // namespace deskpilot
