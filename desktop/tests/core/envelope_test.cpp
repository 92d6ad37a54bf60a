#include "core/envelope.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "core/rect.hpp"

namespace deskpilot {
namespace {

using support::json::Array;
using support::json::Object;

const std::string kNotJson =
    R"({"outcome":"failed","code":"internal","message":"The result could not be written as JSON"})";

TEST(EnvelopeTest, SharedResults) {
  EXPECT_EQ(encodeText(cancelledResult()), R"({"outcome":"cancelled"})");
  EXPECT_EQ(encodeText(accessibilityMissing()), R"({"outcome":"permission_missing","missing":["accessibility"]})");
  EXPECT_EQ(encodeText(menuPolicyDenied()),
            R"({"outcome":"policy_denied","message":"Deskpilot refuses Apple menu actions and menu shortcuts that )"
            R"(quit, force quit, lock, log out, restart or shut down."})");
  EXPECT_EQ(encodeText(failed("Invalid observe request")),
            R"({"outcome":"failed","code":"internal","message":"Invalid observe request"})");
  EXPECT_EQ(&cancelledResult(), &cancelledResult());
}

TEST(EnvelopeTest, EncodeIsCompactAndKeepsIntegralNumbersPlain) {
  Value v = Object{{"outcome", "ok"}, {"n", 3}, {"d", 2.5}, {"list", Array{Value(1.0), Value(nullptr), Value(true)}}};
  EXPECT_EQ(encodeText(v), R"({"outcome":"ok","n":3,"d":2.5,"list":[1,null,true]})");
  EXPECT_EQ(encodeText(Array{Value(Object{{"a", 1}})}), R"([{"a":1}])");
}

TEST(EnvelopeTest, ANonFiniteNumberAnywhereReplacesTheWholeResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Value cases[] = {
      Object{{"outcome", "ok"}, {"x", nan}},
      Object{{"outcome", "ok"}, {"deep", Object{{"list", Array{Value(1), Value(Object{{"y", -inf}})}}}}},
      Array{Value(Object{{"a", 1}}), Value(inf)},
      // A scalar is no result either.
      Value("text"),
      Value(3),
  };
  for (const Value& v : cases) EXPECT_EQ(encodeText(v), kNotJson);
}

TEST(EnvelopeTest, EncodeAllocatesANulTerminatedCopyAndRepairsUtf8) {
  char* text = encode(Object{{"name", std::string("a\xFF"
                                                  "b")}});
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text,
               "{\"name\":\"a\xEF\xBF\xBD"
               "b\"}");
  std::free(text);
}

TEST(RectJsonTest, StandardisesAndRefusesNonFinite) {
  struct Case {
    std::optional<Rect> rect;
    std::string json;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {std::nullopt, "null"},
      {Rect{1, 2, 3, 4}, R"({"x":1,"y":2,"width":3,"height":4})"},
      {Rect{100, 5, -10, 20}, R"({"x":90,"y":5,"width":10,"height":20})"},
      {Rect{0, 50, 8, -20.5}, R"({"x":0,"y":29.5,"width":8,"height":20.5})"},
      {Rect{nan, 0, 1, 1}, "null"},
      {Rect{0, 0, inf, 1}, "null"},
      {Rect{0, -inf, 1, 1}, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeText(Array{json(c.rect)}), "[" + c.json + "]");
  }
}

}  // namespace
}  // namespace deskpilot
