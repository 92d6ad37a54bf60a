#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 to UTF-16 is utf16_from_utf8 in utf8.hpp.
namespace support::text {

// UTF-8 of UTF-16 code units; a lone surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view text);

// Locale-independent Unicode lowercasing (full case mapping); nothing when the
// case mapping fails.
std::optional<std::u16string> lowercase_utf16(std::u16string_view text);

// The same lowercasing of a UTF-8 text; nothing when the text is not strict
// UTF-8 or the case mapping fails.
std::optional<std::string> lowercase_utf8(std::string_view text);

}  // namespace support::text
