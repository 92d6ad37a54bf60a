#include "support/text/white_space.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WhiteSpace, BlankMeansOnlyUnicodeWhiteSpace) {
  struct Case {
    std::string text;
    bool blank;
  };
  const Case cases[] = {
      {"", true},
      {" \t\n\r\v\f", true},
      {"\xC2\x85\xC2\xA0", true},                      // NEL, no-break space
      {"\xE1\x9A\x80\xE2\x80\x8A\xE3\x80\x80", true},  // ogham, hair and ideographic spaces
      {"\xE2\x80\xA8\xE2\x80\xA9", true},              // line and paragraph separators
      {" a ", false},
      {"\xE2\x80\x8B", false},  // zero width space is not White_Space
      {"\xC0\xA0", false},      // an overlong space is not a space
      {" \xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(support::text::is_blank(c.text), c.blank) << c.text;
}

}  // namespace
