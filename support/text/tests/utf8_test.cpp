#include "support/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Utf8, AcceptsWellFormedAndRejectsMalformed) {
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii", "hello", true},
      {"two byte", "\xC3\xA9", true},
      {"three byte", "\xE2\x82\xAC", true},
      {"four byte max", "\xF4\x8F\xBF\xBF", true},
      {"nul inside", std::string("a\0b", 3), true},
      {"lone continuation", "\x80", false},
      {"overlong two byte", "\xC0\xAF", false},
      {"overlong three byte", "\xE0\x80\xAF", false},
      {"overlong four byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above max", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"truncated", "\xE2\x82", false},
      {"bad continuation", "\xE2\x28\xA1", false},
      {"latin1", "caf\xE9", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(support::text::is_valid_utf8(c.bytes), c.valid) << c.name;
    EXPECT_EQ(support::text::utf16_from_utf8(c.bytes).has_value(), c.valid) << c.name;
  }
}

// Long runs of ASCII are checked in blocks; a bad byte anywhere among them
// is still found, and a good sequence after them still passes.
TEST(Utf8, FindsABadByteAnywhereInALongAsciiText) {
  for (std::size_t at = 0; at <= 40; ++at) {
    std::string text(40, 'a');
    EXPECT_FALSE(support::text::is_valid_utf8(std::string(text).insert(at, "\x80"))) << at;
    EXPECT_FALSE(support::text::is_valid_utf8(std::string(text).insert(at, "\xC3"))) << at;
    EXPECT_TRUE(support::text::is_valid_utf8(std::string(text).insert(at, "\xC3\xA9"))) << at;
  }
}

TEST(Utf8, RepairReplacesEachMaximalIllFormedPart) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"a\x80"
       "b",
       "a" + r + "b"},
      {"\xC0\xAF", r + r},  // overlong lead bytes are never valid
      {"\xE2\x82", r},      // truncated at the end: one replacement
      {"\xE2\x82"
       "A",
       r + "A"},                            // broken by an ASCII byte
      {"\xED\xA0\x80", r + r + r},          // a UTF-16 surrogate is not UTF-8
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xF0\x9F\x98", r},
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", r + "\xF0\x9F\x98\x80"},
      {"\xFF\xFE", r + r},
  };
  for (const auto& c : cases) {
    const std::string repaired = support::text::repair_utf8(c.in);
    EXPECT_EQ(repaired, c.out) << c.in;
    EXPECT_TRUE(support::text::is_valid_utf8(repaired)) << c.in;
  }
}

TEST(Utf8, DecodeGivesTheCodePointOrSkipsTheIllFormedPart) {
  const std::string text = "a\xC3\xA9\xE2\x82\xF0\x9F\x98\x80";
  std::size_t pos = 0;
  EXPECT_EQ(support::text::decode_utf8(text, pos), U'a');
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(support::text::decode_utf8(text, pos), U'\u00E9');
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(support::text::decode_utf8(text, pos), std::nullopt);
  EXPECT_EQ(pos, 5u) << "past the two bytes of the broken sequence";
  EXPECT_EQ(support::text::decode_utf8(text, pos), U'\U0001F600');
  EXPECT_EQ(pos, text.size());
}

TEST(Utf8, DecodesToUtf16WithSurrogatePairsAboveTheBasicPlane) {
  EXPECT_EQ(support::text::utf16_from_utf8(std::string("a\0\xC3\xA9\xE2\x82\xAC", 7)),
            std::u16string(u"a\0\u00E9\u20AC", 4));
  EXPECT_EQ(support::text::utf16_from_utf8("\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"), u"\U0001F600\U0010FFFF");
  EXPECT_EQ(support::text::utf16_from_utf8("\xF0\x9F\x98\x80")->size(), 2u);
}

}  // namespace
