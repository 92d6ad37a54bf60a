#include "platform/character_set.hpp"

namespace platform {

bool isWhitespaceOrNewline(char16_t unit) {
  switch (unit) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:  // line separator (Zl)
    case 0x2029:  // paragraph separator (Zp)
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return unit >= 0x2000 && unit <= 0x200A;
  }
}

std::u16string_view trimmingWhitespaceAndNewlines(std::u16string_view text) {
  while (!text.empty() && isWhitespaceOrNewline(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhitespaceOrNewline(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace platform
