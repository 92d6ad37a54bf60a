#include "support/text/utf16.hpp"

#include <gtest/gtest.h>

namespace support::text {
namespace {

TEST(Utf16, ToUtf8ReplacesALoneSurrogate) {
  EXPECT_EQ(utf8_from_utf16(u""), "");
  EXPECT_EQ(utf8_from_utf16(u"h\u00e9\U0001F600"), "h\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(utf8_from_utf16(std::u16string{u'a', char16_t(0xD800), u'b'}),
            "a\xef\xbf\xbd"
            "b");
}

TEST(Utf16, LowercasesWithoutALocale) {
  EXPECT_EQ(lowercase_utf16(u"V"), u"v");
  // Without a Turkish locale, I is i; a dotted capital I keeps its dot.
  EXPECT_EQ(lowercase_utf16(u"I\u0130"), u"ii\u0307");
  EXPECT_EQ(lowercase_utf16(u"\u00C9"), u"\u00E9");
  EXPECT_EQ(lowercase_utf16(u""), u"");
}

TEST(Utf16, LowercasesUtf8Text) {
  EXPECT_EQ(lowercase_utf8("QUIT Notes\u2026"), "quit notes\u2026");
  EXPECT_EQ(lowercase_utf8("\u00C9\u238B"), "\u00E9\u238B");
  EXPECT_EQ(lowercase_utf8(""), "");
  EXPECT_EQ(lowercase_utf8("\xC3"), std::nullopt);
}

}  // namespace
}  // namespace support::text
