#include "kost_common/filesystem_resolve.hpp"

#include <gtest/gtest.h>

namespace kost_common::filesystem_resolve {
namespace {

TEST(ResolvePathPlanTest, ShallowerFirstThenArgumentOrder) {
  const auto plan = resolve_path_plan({"/a/b/c", "/x//"}, {"/a", "\\\\srv\\share", "/a/b/"}, {"/z/y/x", "/"});
  const std::vector<ResolvedMount> expected{
      {"/", 2}, {"/x//", 0}, {"/a", 1}, {"\\\\srv\\share", 1}, {"/a/b/", 1}, {"/a/b/c", 0}, {"/z/y/x", 2},
  };
  EXPECT_EQ(plan, expected);
}

TEST(ResolvePathPlanTest, DuplicatesStayAndEmptyListsGiveEmptyPlan) {
  EXPECT_TRUE(resolve_path_plan({}, {}, {}).empty());
  EXPECT_EQ(resolve_path_plan({"/a"}, {"/a"}, {}), (std::vector<ResolvedMount>{{"/a", 0}, {"/a", 1}}));
}

}  // namespace
}  // namespace kost_common::filesystem_resolve
