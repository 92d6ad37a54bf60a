#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace support::text {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// truncated sequences.
bool is_valid_utf8(std::string_view bytes);

// The code point of the well-formed sequence at `pos`, advancing `pos` past
// it; otherwise nothing, with `pos` advanced past the maximal ill-formed
// subpart there (the longest prefix of a well-formed sequence, at least one
// byte).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// `text` with each maximal ill-formed subpart replaced by U+FFFD: the Unicode
// recommended practice, which the WHATWG decoder and the platform's string
// conversion follow too. Well-formed text comes back unchanged.
std::string repair_utf8(std::string_view text);

// Strict UTF-8 to UTF-16; nothing when the bytes are not strict UTF-8.
std::optional<std::u16string> utf16_from_utf8(std::string_view bytes);

}  // namespace support::text
