#pragma once

#include <string_view>

namespace platform {

// Whether the code unit is in NSCharacterSet's whitespaceAndNewlineCharacterSet:
// the general categories Zs, Zl and Zp, U+0009 to U+000D and U+0085. Every
// member lies in the Basic Multilingual Plane, so a surrogate never is one.
bool isWhitespaceOrNewline(char16_t unit);

// stringByTrimmingCharactersInSet: with whitespaceAndNewlineCharacterSet.
std::u16string_view trimmingWhitespaceAndNewlines(std::u16string_view text);

}  // namespace platform
