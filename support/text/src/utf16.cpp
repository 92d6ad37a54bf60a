#include "support/text/utf16.hpp"

#include <unicode/ustring.h>

#include <cstdint>
#include <limits>

#include "support/text/utf8.hpp"

namespace support::text {

namespace {

bool fits(std::size_t n) { return n <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4); }

}  // namespace

std::string utf8_from_utf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::u16string> lowercase_utf16(std::u16string_view text) {
  if (!fits(text.size())) return std::nullopt;
  // Full case mapping grows a text at most threefold.
  std::u16string out(text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(), static_cast<int32_t>(text.size()),
                           "", &status);
  if (U_FAILURE(status) || n < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> lowercase_utf8(std::string_view text) {
  auto units = utf16_from_utf8(text);
  if (!units) return std::nullopt;
  auto lower = lowercase_utf16(*units);
  if (!lower) return std::nullopt;
  return utf8_from_utf16(*lower);
}

}  // namespace support::text
