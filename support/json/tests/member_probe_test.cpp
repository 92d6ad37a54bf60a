#include "support/json/member_probe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace support::json {
namespace {

std::string outcome(std::string_view text, std::string_view key) {
  auto found = probe_string_member(text, MemberProbe{"Probe", key, false});
  if (!found) return "error: " + found.error().display();
  return found->value_or("<absent>");
}

// Probes of one text one after another skip the same values; what the first
// learnt must neither change the next probe's answer nor outlive the text.
TEST(MemberProbe, LaterProbesOfOneTextAnswerAsTheFirst) {
  const std::string text = R"({"a":[1,{"b":"c"}],"version":"1","phase":7,"z":{"y":[]}})";
  EXPECT_EQ(outcome(text, "version"), "1");
  EXPECT_EQ(outcome(text, "phase"), "error: invalid type: integer `7`, expected a string at line 1 column 42");
  EXPECT_EQ(outcome(text, "version"), "1");

  // Same length, same members, but a value the first probes skipped is now
  // broken: nothing learnt from the other text may hide it.
  const std::string broken = R"({"a":[1,{"b":"c"}],"version":"1","phase":7,"z":{"y":[}]})";
  ASSERT_EQ(broken.size(), text.size());
  EXPECT_EQ(outcome(broken, "version"), "error: expected value at line 1 column 54");
  EXPECT_EQ(outcome(text, "version"), "1");
}

// What a probe under a looser nesting limit skipped, a probe of the same text
// under a stricter one must still refuse.
TEST(MemberProbe, AStricterNestingLimitIsNotPassedByWhatALooserOneSkipped) {
  // The root object and 127 arrays: 128 levels.
  const std::string text = "{\"a\":" + std::string(127, '[') + std::string(127, ']') + ",\"k\":\"v\"}";
  const auto probe = [&](int depth_limit) {
    auto found = probe_string_member(text, MemberProbe{"Probe", "k", true, depth_limit});
    return found ? **found : "error: " + found.error().display();
  };
  const std::string refused = "error: recursion limit exceeded at line 1 column 132";
  EXPECT_EQ(probe(Reader::kDepthLimit + 1), "v");
  EXPECT_EQ(probe(Reader::kDepthLimit), refused);
  EXPECT_EQ(probe(Reader::kDepthLimit + 1), "v");
  EXPECT_EQ(probe(Reader::kDepthLimit), refused);
}

// The quick look reads up to the member and no further; anything it cannot
// get past on the way gives nothing rather than an error.
TEST(MemberProbe, PeekFindsTheFirstMemberWithoutReadingOn) {
  const struct {
    const char* text;
    const char* found;  // nullptr: nothing
  } cases[] = {
      {R"({"version":"1", then anything)", "1"},
      {R"( {"a":[1,{"b":"c\u0041"}], "version" : "2","version":"3"})", "2"},
      {R"({"versions":"1","version":"x\ny"})", "x\ny"},
      {R"({"a":[1,}],"version":"1"})", nullptr},
      {R"({"version":1})", nullptr},
      {R"({"a":1})", nullptr},
      {R"(["1"])", nullptr},
      {R"("version")", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto found = peek_string_member(c.text, "version");
    if (c.found == nullptr) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(*found, c.found);
    }
  }
}

}  // namespace
}  // namespace support::json
