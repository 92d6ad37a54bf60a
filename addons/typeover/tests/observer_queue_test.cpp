#include <gtest/gtest.h>

#include <thread>

#include "platform/sim/desktop.hpp"
#include "typeover/typeover.hpp"

namespace typeover {
namespace {

// Activation notices can be posted on any thread; the helper's state is only
// touched from the main queue.
TEST(ObserverQueueTest, AnActivationPostedOffTheMainThreadIsHandledOnTheMainQueue) {
  platform::sim::Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  desktop.addApplication({.pid = 77});
  desktop.setAttribute(desktop.applicationElement(77), "AXManualAccessibility", false, true);
  Typeover helper(desktop.services());
  helper.watchApps(true);  // nothing frontmost yet

  std::thread poster([&] { desktop.activateApplication(77); });
  poster.join();
  EXPECT_TRUE(desktop.writes().empty());
  EXPECT_EQ(desktop.pumpMainQueue(), 1u);
  auto writes = desktop.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].attribute, "AXManualAccessibility");
  EXPECT_TRUE(writes[0].mainThread);

  helper.watchApps(false);
}

}  // namespace
}  // namespace typeover
