#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/json/messages.hpp"
#include "support/json/reader.hpp"

namespace support::json {
namespace {

TEST(Reader, NumbersAreClassified) {
  struct Case {
    const char* text;
    Number expected;
  } cases[] = {
      {"0", Number::from_u64(0)},
      {"18446744073709551615", Number::from_u64(UINT64_MAX)},
      {"-1", Number::from_i64(-1)},
      {"-9223372036854775808", Number::from_i64(INT64_MIN)},
      {"1.5", Number::from_f64(1.5)},
      {"2e3", Number::from_f64(2000.0)},
      {"18446744073709551616", Number::from_f64(18446744073709551616.0)},
      {"-9223372036854775809", Number::from_f64(-9223372036854775809.0)},
      {"1e-400", Number::from_f64(0.0)},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->as_number(), c.expected) << c.text;
  }
  auto minus_zero = parse("-0");
  ASSERT_TRUE(minus_zero.has_value());
  EXPECT_EQ(minus_zero->as_number().kind, Number::Kind::F64);
  EXPECT_TRUE(std::signbit(minus_zero->as_number().f));
}

TEST(Reader, StringsDecodeEscapes) {
  auto v = parse(R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\ud83d\ude00", "\u0000"])");
  ASSERT_TRUE(v.has_value());
  const auto& a = v->as_array();
  EXPECT_EQ(a[0].as_string(), "a\"b\\c/d\b\f\n\r\t");
  EXPECT_EQ(a[1].as_string(), "\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(a[2].as_string(), std::string(1, '\0'));
}

TEST(Reader, ObjectsKeepOrderAndTakeTheLastOfARepeatedKey) {
  auto v = parse(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(v.has_value());
  const auto& o = v->as_object();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.begin()->first, "b");
  EXPECT_EQ(o.find("b")->as_number().u, 3u);
}

// Values that do not fit are reported at the last byte of their token; an
// array or object found in their place is reported before its bracket.
TEST(Reader, InvalidTypePositions) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"123", "invalid type: integer `123`, expected a string at line 1 column 3"},
      {"-7", "invalid type: integer `-7`, expected a string at line 1 column 2"},
      {" null", "invalid type: null, expected a string at line 1 column 5"},
      {"true", "invalid type: boolean `true`, expected a string at line 1 column 4"},
      {"  [1]", "invalid type: sequence, expected a string at line 1 column 2"},
      {"{}", "invalid type: map, expected a string at line 1 column 0"},
      {"1.5", "invalid type: floating point `1.5`, expected a string at line 1 column 3"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    Reader reader(c.text);
    auto r = reader.read_string("a string");
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().display(), c.expected) << c.text;
  }
  Reader reader("\"a\\\"b\\n\"");
  auto r = reader.read_bool("a boolean");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "invalid type: string \"a\\\"b\\n\", expected a boolean at line 1 column 8");
}

// A record walk: a failure in the body gets the place reached after the
// closing bracket was looked for.
TEST(Reader, CompoundBodyFailuresArePlacedAfterTheClosingBracket) {
  Reader reader("{\"a\": 1 }");
  auto kind = reader.begin_compound("struct S");
  ASSERT_TRUE(kind.has_value());
  auto body = [&]() -> ReadResult<void> {
    bool first = true;
    while (true) {
      auto key = reader.next_key(first);
      if (!key) return std::unexpected(key.error());
      if (!*key) return std::unexpected(missing_field("b"));
      if (auto c = reader.parse_object_colon(); !c) return c;
      if (auto n = reader.read_number("u32"); !n) return std::unexpected(n.error());
    }
  }();
  auto r = reader.finish_compound(*kind, std::move(body));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "missing field `b` at line 1 column 9");
}

TEST(Reader, UnknownKeyIsPlacedAfterTheKeyAndItsBlanks) {
  Reader reader("{\"zz\"  : 1}");
  auto kind = reader.begin_compound("struct S");
  ASSERT_TRUE(kind.has_value());
  bool first = true;
  auto key = reader.next_key(first);
  ASSERT_TRUE(key.has_value() && key->has_value());
  const std::string_view fields[] = {"a", "b"};
  auto r = reader.finish_compound(*kind, std::unexpected(unknown_field(**key, fields)));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "unknown field `zz`, expected `a` or `b` at line 1 column 7");
}

TEST(Reader, ArrayFormExtraElements) {
  for (auto [text, expected] : {std::pair{"[1, 2]", "trailing characters at line 1 column 5"},
                                std::pair{"[1, ]", "trailing comma at line 1 column 5"}}) {
    Reader reader(text);
    auto kind = reader.begin_compound("struct S");
    ASSERT_TRUE(kind.has_value());
    bool first = true;
    ASSERT_TRUE(reader.next_element(first).value());
    ASSERT_TRUE(reader.read_number("u32").has_value());
    auto r = reader.finish_compound(*kind, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(), expected);
  }
}

}  // namespace
}  // namespace support::json
