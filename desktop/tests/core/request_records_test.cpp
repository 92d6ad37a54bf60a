#include "core/request_records.hpp"

#include <gtest/gtest.h>

#include "core/decode.hpp"

namespace deskpilot {
namespace {

const char* const kObserve = R"({"observationId":"o1","scope":{"kind":"desktop"},"maxDepth":8,"maxElements":400,)"
                             R"("maxStringCodeUnits":200,"treeBytes":100000})";

TEST(DecodeObserveTest, ReadsAllSixKeys) {
  auto r = decode<ObserveRequest>(kObserve);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->observationId, "o1");
  EXPECT_EQ(r->scope.kind, "desktop");
  EXPECT_FALSE(r->scope.windowId);
  EXPECT_EQ(r->maxDepth, 8);
  EXPECT_EQ(r->maxElements, 400);
  EXPECT_EQ(r->maxStringCodeUnits, 200);
  EXPECT_EQ(r->treeBytes, 100000);
}

struct DecodeCase {
  const char* name;
  std::string text;
  bool reads;
};

std::string observeWith(const std::string& scope, const std::string& maxDepth) {
  return R"({"observationId":"o","scope":)" + scope + R"(,"maxDepth":)" + maxDepth +
         R"(,"maxElements":1,"maxStringCodeUnits":1,"treeBytes":1})";
}

class DecodeObserveTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeObserveTable, Reads) {
  EXPECT_EQ(decode<ObserveRequest>(GetParam().text).has_value(), GetParam().reads) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeObserveTable,
    ::testing::Values(
        DecodeCase{"NullWindowIdIsAbsent", observeWith(R"({"kind":"window","windowId":null})", "3"), true},
        DecodeCase{"WindowIdGiven", observeWith(R"({"kind":"window","windowId":"w12"})", "3"), true},
        DecodeCase{"UnknownKindAccepted", observeWith(R"({"kind":"galaxy"})", "3"), true},
        DecodeCase{"UndeclaredKeysEverywhere",
                   R"({"extra":[1,{}],"observationId":"o","scope":{"kind":"desktop","zoom":2},"maxDepth":1,)"
                   R"("maxElements":1,"maxStringCodeUnits":1,"treeBytes":1})",
                   true},
        DecodeCase{"IntegralDoubleIsAnInteger", observeWith(R"({"kind":"desktop"})", "3.0"), true},
        DecodeCase{"ExponentIntegral", observeWith(R"({"kind":"desktop"})", "1e2"), true},
        DecodeCase{"NegativeInteger", observeWith(R"({"kind":"desktop"})", "-9223372036854775808"), true},
        DecodeCase{"FractionFails", observeWith(R"({"kind":"desktop"})", "2.5"), false},
        DecodeCase{"StringNumberFails", observeWith(R"({"kind":"desktop"})", R"("3")"), false},
        DecodeCase{"Above64BitsFails", observeWith(R"({"kind":"desktop"})", "9223372036854775808"), false},
        DecodeCase{"HugeDoubleFails", observeWith(R"({"kind":"desktop"})", "1e19"), false},
        DecodeCase{"NullRequiredFails", observeWith(R"({"kind":"desktop"})", "null"), false},
        DecodeCase{"MissingKindFails", observeWith(R"({"windowId":"w1"})", "3"), false},
        DecodeCase{"WrongWindowIdTypeFails", observeWith(R"({"kind":"window","windowId":7})", "3"), false},
        DecodeCase{"ScopeAsArrayFails", observeWith(R"(["desktop"])", "3"), false},
        DecodeCase{"MissingKeyFails",
                   R"({"observationId":"o","scope":{"kind":"desktop"},"maxDepth":1,"maxElements":1,)"
                   R"("maxStringCodeUnits":1})",
                   false},
        DecodeCase{"TopLevelArrayFails", R"(["o",{"kind":"desktop"},1,1,1,1])", false},
        DecodeCase{"NotJsonFails", "observe everything", false},
        DecodeCase{"TrailingTextFails", std::string(kObserve) + " x", false}, DecodeCase{"EmptyFails", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTest, InvalidUtf8IsReplacedBeforeDecoding) {
  std::string text = R"({"observationId":"o)"
                     "\xFF"
                     R"(","scope":{"kind":"desktop"},"maxDepth":1,)"
                     R"("maxElements":1,"maxStringCodeUnits":1,"treeBytes":1})";
  auto r = decode<ObserveRequest>(text);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->observationId, "o\xEF\xBF\xBD");
}

TEST(DecodeTest, NullTextGivesNothing) { EXPECT_FALSE(decode<ObserveRequest>(static_cast<const char*>(nullptr))); }

TEST(DecodeTest, BareListOfIntegers) {
  EXPECT_EQ(decode<std::vector<std::int64_t>>("[4, 5.0, 6]"), (std::vector<std::int64_t>{4, 5, 6}));
  EXPECT_EQ(decode<std::vector<std::int64_t>>("[]"), std::vector<std::int64_t>{});
  EXPECT_FALSE(decode<std::vector<std::int64_t>>("[4, \"5\"]"));
  EXPECT_FALSE(decode<std::vector<std::int64_t>>("{}"));
}

const char* const kRegion = R"({"displayId":"1","imageRect":{"x":0,"y":0,"width":10,"height":10},)"
                            R"("desktopRect":{"x":0.5,"y":-2,"width":10,"height":10,"z":1}})";

TEST(DecodeCaptureTest, FullPlan) {
  std::string text = std::string(R"({"width":640,"height":480,"regions":[)") + kRegion +
                     R"(],"windowId":"w4","offScreenObservationId":"o2","excludeWindowIds":["ax1","w9"]})";
  auto p = decode<CapturePlan>(text);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 640);
  EXPECT_EQ(p->height, 480);
  ASSERT_EQ(p->regions.size(), 1u);
  EXPECT_EQ(p->regions[0].displayId, "1");
  EXPECT_EQ(p->regions[0].desktopRect, (Rect{0.5, -2, 10, 10}));
  EXPECT_EQ(p->windowId, "w4");
  EXPECT_EQ(p->offScreenObservationId, "o2");
  EXPECT_EQ(p->excludeWindowIds, (std::vector<std::string>{"ax1", "w9"}));
}

TEST(DecodeCaptureTest, Cases) {
  const DecodeCase cases[] = {
      {"OptionalsNull",
       R"({"width":1,"height":1,"regions":[],"windowId":null,"offScreenObservationId":null,"excludeWindowIds":null})",
       true},
      {"EmptyExcludeList", R"({"width":1,"height":1,"regions":[],"excludeWindowIds":[]})", true},
      {"ZeroSizeStillReads", R"({"width":0,"height":-1,"regions":[]})", true},
      {"NumberAmongExcludes", R"({"width":1,"height":1,"regions":[],"excludeWindowIds":["w1",2]})", false},
      {"RegionWithoutHeight",
       R"({"width":1,"height":1,"regions":[{"displayId":"1","imageRect":{"x":0,"y":0,"width":1,"height":1},)"
       R"("desktopRect":{"x":0,"y":0,"width":1}}]})",
       false},
      {"RectAsArray",
       R"({"width":1,"height":1,"regions":[{"displayId":"1","imageRect":[0,0,1,1],)"
       R"("desktopRect":{"x":0,"y":0,"width":1,"height":1}}]})",
       false},
      {"DisplayIdNumber",
       R"({"width":1,"height":1,"regions":[{"displayId":1,"imageRect":{"x":0,"y":0,"width":1,"height":1},)"
       R"("desktopRect":{"x":0,"y":0,"width":1,"height":1}}]})",
       false},
      {"RegionsMissing", R"({"width":1,"height":1})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(decode<CapturePlan>(c.text).has_value(), c.reads) << c.name;
  auto empty = decode<CapturePlan>(R"({"width":1,"height":1,"regions":[],"excludeWindowIds":[]})");
  ASSERT_TRUE(empty && empty->excludeWindowIds);
  EXPECT_TRUE(empty->excludeWindowIds->empty());
}

TEST(DecodePreviewTest, Cases) {
  auto only = decode<PreviewRequest>(R"({"token":"t1"})");
  ASSERT_TRUE(only);
  EXPECT_EQ(only->token, "t1");
  EXPECT_FALSE(only->observationId);
  EXPECT_FALSE(only->windowId);
  auto both = decode<PreviewRequest>(R"({"token":"t","observationId":"o","windowId":null,"x":1})");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->observationId, "o");
  EXPECT_FALSE(both->windowId);
  EXPECT_FALSE(decode<PreviewRequest>(R"({"observationId":"o","windowId":"w1"})"));
  EXPECT_FALSE(decode<PreviewRequest>(R"({"token":null})"));
}

}  // namespace
}  // namespace deskpilot
