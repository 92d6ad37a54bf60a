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

}  // namespace
}  // namespace support::json
