#include "support/text/utf16.hpp"

#include <unicode/ustring.h>

#include <cstdint>
#include <limits>

namespace support::text {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

bool fits(std::size_t n) { return n <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4); }

}  // namespace

std::u16string utf16_from_utf8(std::string_view text) {
  if (text.empty() || !fits(text.size())) return {};
  // At most one unit per byte.
  std::u16string out(text.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), kReplacement, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string utf8_from_utf16(std::u16string_view text) {
  if (text.empty() || !fits(text.size())) return {};
  // At most three bytes per unit.
  std::string out(text.size() * 3, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), kReplacement, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::u16string> lowercase_utf16(std::u16string_view text) {
  if (!fits(text.size())) return std::nullopt;
  // Full case mapping grows a text at most threefold.
  std::u16string out(text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                           static_cast<int32_t>(text.size()), "", &status);
  if (U_FAILURE(status) || n < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace support::text
