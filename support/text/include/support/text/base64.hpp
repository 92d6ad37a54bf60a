#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::text {

enum class Base64Error {
  InvalidLength,     // not a multiple of four characters
  InvalidCharacter,  // outside the standard alphabet (white space included)
  InvalidPadding,    // "=" missing, misplaced or in excess
  NonZeroTrailingBits,
};

// Strict RFC 4648 Base64 with the standard alphabet: canonical "=" padding is
// required, unused bits of the last group must be zero, and nothing else
// (white space, line breaks) is allowed.
support::Result<std::string, Base64Error> decode_base64(std::string_view text);

// RFC 4648 Base64 with the standard alphabet and "=" padding, no line breaks.
std::string encode_base64(std::string_view bytes);

}  // namespace support::text
