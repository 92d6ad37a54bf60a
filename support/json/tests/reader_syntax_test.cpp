#include <gtest/gtest.h>

#include <string>

#include "support/json/reader.hpp"

namespace support::json {
namespace {

struct SyntaxCase {
  const char* name;
  std::string text;
  std::string expected;  // the error's display text
};

class SyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxErrors, MessageAndPosition) {
  const auto& c = GetParam();
  auto result = parse(c.text);
  ASSERT_FALSE(result.has_value()) << c.text;
  EXPECT_TRUE(result.error().is_syntax());
  EXPECT_EQ(result.error().display(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, SyntaxErrors,
    ::testing::Values(
        SyntaxCase{"empty", "", "EOF while parsing a value at line 1 column 0"},
        SyntaxCase{"blank", "   ", "EOF while parsing a value at line 1 column 3"},
        SyntaxCase{"open_object", "{", "EOF while parsing an object at line 1 column 1"},
        SyntaxCase{"open_list", "[1,2", "EOF while parsing a list at line 1 column 4"},
        SyntaxCase{"open_string", "\"abc", "EOF while parsing a string at line 1 column 4"},
        SyntaxCase{"list_without_comma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
        SyntaxCase{"object_without_comma", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        SyntaxCase{"missing_colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
        SyntaxCase{"object_trailing_comma", "{\"a\":1,}", "trailing comma at line 1 column 8"},
        SyntaxCase{"list_trailing_comma", "[1,]", "trailing comma at line 1 column 4"},
        SyntaxCase{"number_key", "{1:1}", "key must be a string at line 1 column 2"},
        SyntaxCase{"short_ident", "tru", "EOF while parsing a value at line 1 column 3"},
        SyntaxCase{"bad_ident", "trux", "expected ident at line 1 column 4"},
        SyntaxCase{"no_value", "[,1]", "expected value at line 1 column 2"},
        SyntaxCase{"leading_zero", "01", "invalid number at line 1 column 2"},
        SyntaxCase{"lone_minus", "-", "EOF while parsing a value at line 1 column 1"},
        SyntaxCase{"minus_letter", "-a", "invalid number at line 1 column 2"},
        SyntaxCase{"point_at_end", "1.", "EOF while parsing a value at line 1 column 2"},
        SyntaxCase{"point_letter", "1.a", "invalid number at line 1 column 3"},
        SyntaxCase{"exponent_at_end", "1e", "EOF while parsing a value at line 1 column 2"},
        SyntaxCase{"exponent_letter", "1ex", "invalid number at line 1 column 3"},
        SyntaxCase{"overflow", "[1e400]", "number out of range at line 1 column 6"},
        SyntaxCase{"long_overflow", "1" + std::string(400, '0'), "number out of range at line 1 column 401"},
        SyntaxCase{"bad_escape", "\"a\\x\"", "invalid escape at line 1 column 4"},
        SyntaxCase{"bad_hex", "\"\\u12G4\"", "invalid escape at line 1 column 7"},
        SyntaxCase{"short_hex", "\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        SyntaxCase{"lone_leading", "\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
        SyntaxCase{"lone_trailing", "\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        SyntaxCase{"leading_then_bmp", "\"\\uD800\\u0041\"",
                   "lone leading surrogate in hex escape at line 1 column 13"},
        SyntaxCase{"control_in_string", "\"a\tb\"",
                   "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        SyntaxCase{"invalid_utf8", "\"a\xff\"", "invalid unicode code point at line 1 column 4"},
        SyntaxCase{"trailing", "[1] x", "trailing characters at line 1 column 5"},
        SyntaxCase{"second_value", "{} {}", "trailing characters at line 1 column 4"},
        // A line feed consumed while matching an ident moves the place to the
        // next line's start.
        SyntaxCase{"multi_line", "{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
        SyntaxCase{"multi_line_value", "{\n  \"a\": 1,\n  \"b\": ?\n}", "expected value at line 3 column 8"},
        // Columns count bytes, not characters: "é" is two bytes.
        SyntaxCase{"multi_byte", "[\"\xc3\xa9\", x]", "expected value at line 1 column 8"},
        SyntaxCase{"depth_128", std::string(128, '['), "recursion limit exceeded at line 1 column 128"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, NestingOf127IsAccepted) {
  const std::string text = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(text).has_value());
  const std::string objects = [] {
    std::string s;
    for (int i = 0; i < 126; ++i) s += "{\"a\":";
    s += "[]";
    for (int i = 0; i < 126; ++i) s += "}";
    return s;
  }();
  EXPECT_TRUE(parse(objects).has_value());
}

TEST(Reader, SkipValueKeepsTheNestingLimit) {
  const std::string deep_text = std::string(128, '[') + std::string(128, ']');
  Reader deep(deep_text);
  auto r = deep.skip_value();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "recursion limit exceeded at line 1 column 128");

  Reader shallow(" {\"a\": [1, 2.5e400, \"\\ud800\", {\"b\": null}], \"c\": true} ");
  EXPECT_TRUE(shallow.skip_value().has_value());
  EXPECT_TRUE(shallow.end().has_value());
}

// A reader given a limit of its own stops where that limit says, reading or
// skipping; the highest one still fits the skipping's record of open brackets.
TEST(Reader, AnotherNestingLimitHoldsForReadingAndSkipping) {
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
  };
  for (int limit : {2, Reader::kDepthLimit + 1, Reader::kMaxDepthLimit}) {
    SCOPED_TRACE(limit);
    const std::string fits = nested(limit - 1);
    const std::string too_deep = nested(limit);
    const std::string refused = "recursion limit exceeded at line 1 column " + std::to_string(limit);
    Reader read_fits(fits, limit);
    EXPECT_TRUE(read_fits.read_value().has_value());
    Reader skip_fits(fits, limit);
    EXPECT_TRUE(skip_fits.skip_value().has_value());
    Reader read_deep(too_deep, limit);
    auto read = read_deep.read_value();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().display(), refused);
    Reader skip_deep(too_deep, limit);
    auto skipped = skip_deep.skip_value();
    ASSERT_FALSE(skipped.has_value());
    EXPECT_EQ(skipped.error().display(), refused);
  }
}

TEST(Reader, SkipValueSyntaxErrors) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[1,]", "expected value at line 1 column 4"},
      {"{\"a\":1,}", "key must be a string at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 2}", "expected `,` or `}` at line 1 column 8"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"\"a\\q\"", "invalid escape at line 1 column 4"},
      {"1.", "invalid number at line 1 column 2"},
  };
  for (const auto& c : cases) {
    Reader reader(c.text);
    auto r = reader.skip_value();
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().display(), c.expected) << c.text;
  }
}

// Strings are scanned in chunks; whatever ends a plain run is found at its
// own place in texts of every length, by reading and by skipping alike.
TEST(Reader, StringsOfEveryLengthEndWhereTheyShould) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      std::string plain(length, 'x');
      const std::string escaped = "\"" + std::string(plain).insert(at, "\\\"") + "\"";
      auto read = parse(escaped);
      ASSERT_TRUE(read.has_value()) << escaped;
      EXPECT_EQ(read->as_string(), std::string(plain).insert(at, "\"")) << escaped;
      Reader skipping(escaped);
      EXPECT_TRUE(skipping.skip_value().has_value()) << escaped;
      EXPECT_EQ(skipping.offset(), escaped.size()) << escaped;

      const std::string control = "\"" + std::string(plain).insert(at, "\x01") + "\"";
      const std::string expected = "control character (\\u0000-\\u001F) found while parsing a string at line 1 column ";
      auto bad = parse(control);
      ASSERT_FALSE(bad.has_value()) << at;
      EXPECT_EQ(bad.error().display(), expected + std::to_string(at + 2)) << length << " " << at;
      Reader skipping_bad(control);
      auto skipped = skipping_bad.skip_value();
      ASSERT_FALSE(skipped.has_value()) << at;
      EXPECT_EQ(skipped.error().display(), expected + std::to_string(at + 1)) << length << " " << at;
    }
  }
}

// Bytes above ASCII are checked as UTF-8 wherever they stand in the string,
// and only there: bytes after the closing mark are not the string's.
TEST(Reader, StringsOfEveryLengthCheckTheirOwnBytesAsUtf8) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'x');
      text.replace(at, 1, "\xC3\xA9");  // é
      const std::string followed = "\"" + text + "\"\xFF";
      Reader good(followed);
      auto read = good.read_string("a string");
      ASSERT_TRUE(read.has_value()) << length << " " << at;
      EXPECT_EQ(*read, text);

      text.replace(at, 2, "\xC3\x28");  // a lead byte without its continuation
      auto bad = parse("\"" + text + "\"");
      ASSERT_FALSE(bad.has_value()) << length << " " << at;
      EXPECT_EQ(bad.error().display(), "invalid unicode code point at line 1 column " + std::to_string(length + 3));
    }
  }
}

}  // namespace
}  // namespace support::json
