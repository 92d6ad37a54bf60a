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

TEST(Utf8, DecodesToUtf16WithSurrogatePairsAboveTheBasicPlane) {
  EXPECT_EQ(support::text::utf16_from_utf8(std::string("a\0\xC3\xA9\xE2\x82\xAC", 7)), std::u16string(u"a\0\u00E9\u20AC", 4));
  EXPECT_EQ(support::text::utf16_from_utf8("\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"), u"\U0001F600\U0010FFFF");
  EXPECT_EQ(support::text::utf16_from_utf8("\xF0\x9F\x98\x80")->size(), 2u);
}

}  // namespace
