#include "support/text/white_space.hpp"

#include <cstddef>

#include "support/text/utf8.hpp"

namespace support::text {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Most texts start with a printable ASCII character: no need to decode.
    if (const auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
      if (!is_white_space(byte)) return false;
      ++pos;
      continue;
    }
    const auto c = decode_utf8(text, pos);
    if (!c || !is_white_space(*c)) return false;
  }
  return true;
}

}  // namespace support::text
