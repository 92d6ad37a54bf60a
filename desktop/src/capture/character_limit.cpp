#include "capture/character_limit.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace deskpilot {

std::string firstCharacters(std::string_view text, std::size_t limit) {
  // Every character takes at least one byte, so a short text needs no look.
  if (text.size() <= limit) return std::string(text);
  icu::UnicodeString units =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !characters) return std::string(text);
  characters->setText(units);
  std::int32_t end = characters->first();
  for (std::size_t n = 0; n < limit; ++n) {
    std::int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) return std::string(text);
    end = next;
  }
  if (characters->next() == icu::BreakIterator::DONE) return std::string(text);
  std::string out;
  units.tempSubString(0, end).toUTF8String(out);
  return out;
}

}  // namespace deskpilot
