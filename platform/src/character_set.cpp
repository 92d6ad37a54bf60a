#include "platform/character_set.hpp"

#include "support/text/white_space.hpp"

namespace platform {

// The same set as Unicode White_Space: no character of it lies outside the
// basic plane, so one UTF-16 unit decides.
bool isWhitespaceOrNewline(char16_t unit) { return support::text::is_white_space(unit); }

std::u16string_view trimmingWhitespaceAndNewlines(std::u16string_view text) {
  while (!text.empty() && isWhitespaceOrNewline(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhitespaceOrNewline(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace platform
