#pragma once

#include <string_view>

namespace support::text {

// The characters of the Unicode White_Space property.
bool is_white_space(char32_t c);

// True when the text is empty or holds only White_Space characters, that is,
// when trimming white space leaves nothing. Ill-formed UTF-8 is not blank.
bool is_blank(std::string_view text);

}  // namespace support::text
