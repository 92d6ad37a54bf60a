#pragma once

#include <string_view>

namespace support::text {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// truncated sequences.
bool is_valid_utf8(std::string_view bytes);

}  // namespace support::text
