#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace support::url::detail {

// The byte sets that URL parts percent-encode. Bytes of a multi-byte UTF-8
// sequence are above 0x7E and fall in every set.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(std::uint8_t byte, EncodeSet set);

// Appends the byte as is, or as %XX when it is in the set.
void append_percent_encoded(std::string& out, std::uint8_t byte, EncodeSet set);

// Decodes %XX sequences; a '%' not followed by two hex digits stays as is.
std::string percent_decode(std::string_view input);

}  // namespace support::url::detail
