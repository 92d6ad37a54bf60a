#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace support::text {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// truncated sequences.
bool is_valid_utf8(std::string_view bytes);

// Strict UTF-8 to UTF-16; nothing when the bytes are not strict UTF-8.
std::optional<std::u16string> utf16_from_utf8(std::string_view bytes);

}  // namespace support::text
