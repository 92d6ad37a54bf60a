#include "support/text/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeControlCharacters, EscapesControlsFormatAndSeparators) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("\0", 1), "\\u{0}"},
      {"\x1b[31m", "\\u{1b}[31m"},
      {"\x7f", "\\u{7f}"},
      {"\xC2\x85", "\\u{85}"},  // NEL, a C1 control
      {"\xC2\x9F", "\\u{9f}"},
      {"\xC2\xA0", "\xC2\xA0"},  // no-break space is Zs, kept
      {"\xC2\xAD", "\\u{ad}"},   // soft hyphen, Cf
      {"a\xE2\x80\x8B"
       "b",
       "a\\u{200b}b"},
      {"\xE2\x80\xA8", "\\u{2028}"},  // Zl
      {"\xE2\x80\xA9", "\\u{2029}"},  // Zp
      {"\xEF\xBB\xBF", "\\u{feff}"},
      {"\xF3\xA0\x80\x81", "\\u{e0001}"},  // language tag, Cf
      {"\"quoted\" \\ path", "\"quoted\" \\ path"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"bad\xFFutf8", "bad\xFFutf8"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(support::text::escape_control_characters(input), expected) << input;
  }
}

}  // namespace
