#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "typeover/typeover.hpp"

namespace typeover {
namespace {

TEST(FocusTokenTest, CountsUpAndWrapsPastTheLargestToOneNeverZero) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1}, {1, 2}, {kMax - 1, kMax}, {kMax, 1}};
  for (auto [before, after] : cases) EXPECT_EQ(nextFocusToken(before), after) << before;
}

}  // namespace
}  // namespace typeover
