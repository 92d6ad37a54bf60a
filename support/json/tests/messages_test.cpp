#include <gtest/gtest.h>

#include <string>

#include "support/json/messages.hpp"

namespace support::json {
namespace {

TEST(Messages, FloatsAreShownAsTheReaderWritesThem) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {80.0, "80.0"},
      {1.5, "1.5"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1e300, "1e300"},
      {1.5e300, "1.5e300"},
      {0.0001, "0.0001"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {123456789.0, "123456789.0"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {-2.5, "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float_for_message(c.value), c.text) << c.value;
}

TEST(Messages, StringsAreQuotedWithInvisibleCharactersEscaped) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nnl\rcr", "\"tab\\there\\nnl\\rcr\""},
      {std::string("nul\0x", 5), "\"nul\\0x\""},
      {"it's", "\"it's\""},
      {"\x1b", "\"\\u{1b}\""},
      {"zero\xe2\x80\x8bwidth", "\"zero\\u{200b}width\""},
      {"e\xcc\x81", "\"e\\u{301}\""},       // a combining mark
      {"nb\xc2\xa0sp", "\"nb\\u{a0}sp\""},  // a space other than the blank
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_quote(c.in), c.out);
}

TEST(Messages, DataErrorTexts) {
  const std::string_view one[] = {"a"};
  const std::string_view two[] = {"allow", "deny"};
  const std::string_view three[] = {"a", "b", "c"};
  EXPECT_EQ(unknown_field("x", one).message, "unknown field `x`, expected `a`");
  EXPECT_EQ(unknown_variant("Allow", two).message, "unknown variant `Allow`, expected `allow` or `deny`");
  EXPECT_EQ(unknown_field("x", three).message, "unknown field `x`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(unknown_field("x", {}).message, "unknown field `x`, there are no fields");
  EXPECT_EQ(unknown_variant("x", {}).message, "unknown variant `x`, there are no variants");
  EXPECT_EQ(missing_field("cidr").message, "missing field `cidr`");
  EXPECT_EQ(duplicate_field("processContainer").message, "duplicate field `processContainer`");
  EXPECT_EQ(invalid_length(2, "struct Request with 20 elements").message,
            "invalid length 2, expected struct Request with 20 elements");
  EXPECT_EQ(invalid_value(unexpected_integer(std::uint64_t{0}), "a nonzero u16").message,
            "invalid value: integer `0`, expected a nonzero u16");
  EXPECT_EQ(invalid_type(unexpected_integer(std::int64_t{-1}), "a valid NetworkAction string").message,
            "invalid type: integer `-1`, expected a valid NetworkAction string");
  EXPECT_EQ(invalid_type(unexpected_float(80.0), "a nonzero u16").message,
            "invalid type: floating point `80.0`, expected a nonzero u16");
  EXPECT_EQ(invalid_type(unexpected_null(), "struct Network").message, "invalid type: null, expected struct Network");
  EXPECT_EQ(invalid_type(unexpected_bool(false), "a string").display(),
            "invalid type: boolean `false`, expected a string");
}

}  // namespace
}  // namespace support::json
