#include "support/text/spaces_and_tabs.hpp"

#include <gtest/gtest.h>

namespace support::text {
namespace {

TEST(SpacesAndTabs, TrimsOnlyThemAtBothEnds) {
  EXPECT_EQ(trim_spaces_and_tabs(" \t Quit Notes\t "), "Quit Notes");
  EXPECT_EQ(trim_spaces_and_tabs("\n7\n"), "\n7\n");
  EXPECT_EQ(trim_spaces_and_tabs(" \t "), "");
  EXPECT_EQ(trim_spaces_and_tabs(""), "");
}

}  // namespace
}  // namespace support::text
