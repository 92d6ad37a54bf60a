#include "trellgate/host_policy.hpp"

#include <gtest/gtest.h>

namespace {

TEST(HostPolicy, BlockListWinsThenAllowListThenDefault) {
  const trellgate::HostPolicy block_by_default(false, {"Example.COM", "*.trusted.test", "::1"},
                                               {"bad.example.com", "example.com.evil"});
  const trellgate::HostPolicy allow_by_default(true, {}, {"blocked.test", "*.ads.test"});
  struct Case {
    const trellgate::HostPolicy* policy;
    const char* host;
    bool allowed;
  };
  const Case cases[] = {
      {&block_by_default, "example.com", true},      {&block_by_default, "EXAMPLE.com.", true},
      {&block_by_default, "www.example.com", false},  // only the listed name itself
      {&block_by_default, "api.trusted.test", true}, {&block_by_default, "a.b.trusted.test", true},
      {&block_by_default, "trusted.test", false},  // the wildcard covers names below it
      {&block_by_default, "nottrusted.test", false}, {&block_by_default, "[::1]", true},
      {&block_by_default, "127.0.0.1", false},       {&block_by_default, "", false},
      {&allow_by_default, "anything.test", true},    {&allow_by_default, "Blocked.Test", false},
      {&allow_by_default, "x.ads.test", false},      {&allow_by_default, "ads.test", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.policy->allows(c.host), c.allowed) << c.host;
  }
}

TEST(HostPolicy, BlockEntryBeatsAnEqualAllowEntry) {
  const trellgate::HostPolicy policy(true, {"both.test"}, {"both.test"});
  EXPECT_FALSE(policy.allows("both.test"));
}

}  // namespace
