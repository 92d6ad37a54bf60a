#include "core/registry.hpp"

#include <gtest/gtest.h>

#include "core/app_focused_element.hpp"
#include "core/process_start_time.hpp"
#include "platform/sim/desktop.hpp"

namespace deskpilot {
namespace {

using platform::Element;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop.setAccessibilityTrusted(true);
    desktop.useVirtualClock(500.0);
    registry = Registry::create(desktop, desktop);
  }

  // A window element object; equal ids are the same element (CFEqual).
  static Element win(std::uint64_t id, pid_t pid = 10) { return Element::make(id, pid); }

  std::size_t identityCount() { return registry->contents().windowIds.size(); }
  bool hasIdentity(const std::string& id) {
    for (const auto& identity : registry->contents().windowIds) {
      if (identity.id == id) return true;
    }
    return false;
  }

  platform::sim::Desktop desktop;
  std::shared_ptr<Registry> registry;
};

TEST_F(RegistryTest, IssuesAxIdsAndPreferredIdsFromOneCounter) {
  EXPECT_EQ(registry->windowId(win(1), 10, std::nullopt, 7), "ax1");
  EXPECT_EQ(registry->windowId(win(2), 10, std::nullopt, 7), "ax2");
  EXPECT_EQ(registry->windowId(win(3), 10, "w77", 7), "w77");
  EXPECT_EQ(registry->windowId(win(4), 10, std::nullopt, 7), "ax4");
  // The same element through another object is found again, whatever is preferred.
  EXPECT_EQ(registry->windowId(win(2), 10, std::nullopt, 8), "ax2");
  // The same element number under another pid is another window.
  EXPECT_EQ(registry->windowId(win(2), 11, std::nullopt, 8), "ax5");
  auto pending = registry->contents().pendingWindowIds;
  EXPECT_EQ(pending[7], (std::set<std::string>{"ax1", "ax2", "w77", "ax4"}));
  EXPECT_EQ(pending[8], (std::set<std::string>{"ax2", "ax5"}));
}

TEST_F(RegistryTest, AxIdKeepsItsNameOnceTheWindowServerListsIt) {
  ASSERT_EQ(registry->windowId(win(1), 10, std::nullopt, 1), "ax1");
  EXPECT_EQ(registry->windowId(win(1), 10, "w88", 1), "ax1");
  EXPECT_EQ(registry->publicWindowId("w88"), "ax1");
  EXPECT_EQ(registry->publicWindowId("ax1"), "ax1");
  EXPECT_EQ(registry->windowServerId("ax1"), "w88");
  EXPECT_EQ(registry->windowServerId("w88"), "w88");
  EXPECT_EQ(registry->windowRef("w88", 10), win(1));
  EXPECT_FALSE(registry->windowRef("w88", 11));
  EXPECT_EQ(registry->windowOwner(std::string("w88")), 10);
  // The window moved to another window-server number: the alias follows.
  EXPECT_EQ(registry->windowId(win(1), 10, "w90", 1), "ax1");
  EXPECT_EQ(registry->publicWindowId("w90"), "ax1");
  EXPECT_EQ(registry->publicWindowId("w88"), "w88");
}

TEST_F(RegistryTest, IdMappingOfUnknownAndUnlinkedIds) {
  registry->windowId(win(1), 10, std::nullopt, 1);  // ax1
  registry->windowId(win(2), 10, std::nullopt, 1);  // ax2
  registry->windowId(win(3), 10, std::nullopt, 1);  // ax3
  registry->windowId(win(4), 10, std::nullopt, 1);  // ax4
  registry->windowId(win(5), 10, std::nullopt, 1);  // ax5
  registry->windowId(win(5), 10, "w12", 1);
  struct Case {
    std::string id;
    std::optional<std::string> scope;
    std::string scoped;
  };
  const Case scoped[] = {
      {"ax5", std::string("w12"), "w12"}, {"ax5", std::string("w13"), "ax5"},    {"w12", std::string("ax5"), "ax5"},
      {"ax5", std::nullopt, "ax5"},       {"w400", std::string("w400"), "w400"},
  };
  for (const auto& c : scoped) EXPECT_EQ(registry->scopedWindowId(c.id, c.scope), c.scoped) << c.id;
  EXPECT_EQ(registry->windowServerId("ax4"), "ax4");
  EXPECT_EQ(registry->windowServerId("w999"), "w999");
  EXPECT_EQ(registry->publicWindowId("w999"), "w999");
  EXPECT_FALSE(registry->windowOwner(std::nullopt));
  EXPECT_FALSE(registry->windowOwner(std::string("ax99")));
}

TEST_F(RegistryTest, ReportedWindowIdPendsOnlyKnownIdentities) {
  registry->windowId(win(1), 10, "w5", 1);
  registry->finish(1);
  EXPECT_EQ(registry->reportedWindowId("w5", 2), "w5");
  EXPECT_EQ(registry->reportedWindowId("w6", 2), "w6");
  EXPECT_EQ(registry->contents().pendingWindowIds[2], (std::set<std::string>{"w5"}));
  registry->windowId(win(2), 10, std::nullopt, 1);  // ax2
  registry->windowId(win(2), 10, "w7", 1);
  EXPECT_EQ(registry->reportedWindowId("w7", 3), "ax2");
  EXPECT_EQ(registry->contents().pendingWindowIds[3], (std::set<std::string>{"ax2"}));
}

// Fills the table with `count` identities under request 1, then finishes it.
void fill(Registry& registry, std::uint64_t count, std::uint64_t request, bool finish) {
  for (std::uint64_t i = 0; i < count; ++i) registry.windowId(Element::make(1000 + i, 10), 10, std::nullopt, request);
  if (finish) registry.finish(request);
}

TEST_F(RegistryTest, FullTableEvictsTheLeastRecentlySeenUnretainedIdentity) {
  fill(*registry, 1024, 1, true);
  registry->windowId(win(1000), 10, std::nullopt, 2);  // ax1 seen again
  registry->finish(2);
  EXPECT_EQ(registry->windowId(win(1), 10, std::nullopt, 3), "ax1025");
  EXPECT_EQ(identityCount(), 1024u);
  EXPECT_TRUE(hasIdentity("ax1"));
  EXPECT_FALSE(hasIdentity("ax2"));
  EXPECT_TRUE(hasIdentity("ax3"));
}

TEST_F(RegistryTest, RetainedTableGrowsPastTheBoundAndFinishTrimsIt) {
  fill(*registry, 1024, 1, false);
  registry->windowId(win(1), 10, std::nullopt, 1);
  EXPECT_EQ(identityCount(), 1025u);
  registry->finish(1);
  EXPECT_EQ(identityCount(), 1024u);
  EXPECT_FALSE(hasIdentity("ax1"));  // the least recently seen went
  EXPECT_TRUE(hasIdentity("ax1025"));
}

TEST_F(RegistryTest, TrimDropsOnlyUnretainedIdentities) {
  fill(*registry, 1030, 1, false);
  // An observation retains all but three; one of them through its alias.
  registry->windowId(win(1000 + 3), 10, "w77", 2);
  Observation kept;
  for (int i = 1; i <= 1030; ++i) {
    if (i == 2 || i == 5 || i == 1029) continue;
    kept.pids[i == 4 ? "w77" : "ax" + std::to_string(i)] = 10;
  }
  registry->keep("o", kept);
  registry->finish(2);
  EXPECT_EQ(identityCount(), 1030u);  // request 1 still holds them
  registry->finish(1);
  EXPECT_EQ(identityCount(), 1027u);
  EXPECT_TRUE(hasIdentity("ax4"));
  EXPECT_FALSE(hasIdentity("ax2"));
  EXPECT_FALSE(hasIdentity("ax5"));
  EXPECT_FALSE(hasIdentity("ax1029"));
  // Releasing the observation trims down to the bound.
  registry->release("o");
  EXPECT_EQ(identityCount(), 1024u);
  EXPECT_FALSE(registry->observation("o"));
}

TEST_F(RegistryTest, CancellationIsBoundedAndForgottenByFinish) {
  registry->cancel(5);
  registry->cancel(5);
  EXPECT_EQ(registry->contents().cancelled, (std::vector<std::uint64_t>{5}));
  EXPECT_TRUE(registry->isCancelled(5));
  registry->finish(5);
  EXPECT_FALSE(registry->isCancelled(5));
  registry->finish(5);  // finishing an unknown id is silent

  for (std::uint64_t id = 1; id <= 1025; ++id) registry->cancel(id);
  auto cancelled = registry->contents().cancelled;
  EXPECT_EQ(cancelled.size(), 1024u);
  EXPECT_FALSE(registry->isCancelled(1));
  EXPECT_TRUE(registry->isCancelled(2));
  EXPECT_TRUE(registry->isCancelled(1025));
  // A cancellation after finish stays until finished again.
  registry->finish(7);
  registry->cancel(7);
  EXPECT_TRUE(registry->isCancelled(7));
  EXPECT_TRUE(registry->isCancelled(UINT64_MAX) == false);
}

TEST_F(RegistryTest, ObservationsAndElements) {
  Observation o;
  o.refs = {win(1), win(2)};
  o.pids["ax1"] = 10;
  registry->keep("o", o);
  EXPECT_EQ(registry->element("o", 0), win(1));
  EXPECT_EQ(registry->element("o", 1), win(2));
  EXPECT_FALSE(registry->element("o", -1));
  EXPECT_FALSE(registry->element("o", 2));
  EXPECT_FALSE(registry->element("p", 0));
  Observation replacement;
  replacement.refs = {win(3)};
  registry->keep("o", replacement);
  EXPECT_EQ(registry->observation("o")->refs.size(), 1u);
  registry->release("unknown");
  EXPECT_EQ(registry->contents().observations, 1u);
}

TEST_F(RegistryTest, ReadFailuresExpireInVirtualTime) {
  registry->failedWindowRead(10);
  registry->failedWindowRead(11);
  EXPECT_FALSE(registry->canReadWindows(10));
  EXPECT_TRUE(registry->canReadWindows(12));
  desktop.advanceClock(1.5);
  registry->failedWindowRead(11);  // renewed: now lives until 503.5
  desktop.advanceClock(0.5);       // exactly the expiry of pid 10
  EXPECT_TRUE(registry->canReadWindows(10));
  EXPECT_FALSE(registry->canReadWindows(11));
  desktop.advanceClock(1.5);
  // Any call purges every expired entry.
  EXPECT_TRUE(registry->canReadWindows(99));
  EXPECT_TRUE(registry->contents().windowReadFailures.empty());
}

TEST_F(RegistryTest, PruneDropsIdentitiesWhoseWindowsAreGone) {
  registry->windowId(win(1), 10, "w1", 1);          // listed by the app
  registry->windowId(win(2), 10, "w2", 1);          // only on the window server
  registry->windowId(win(3), 10, std::nullopt, 1);  // gone: ax3
  registry->windowId(win(4), 20, std::nullopt, 1);  // another process: ax4
  registry->windowId(win(5), 10, "w5", 1);          // gone, its number owned by another pid
  std::vector<OnScreenWindow> windows{{.id = 2, .pid = 10, .bounds = {}, .title = {}},
                                      {.id = 5, .pid = 20, .bounds = {}, .title = {}}};
  AXWindowList list{{win(1)}, true};

  std::int64_t budget = 0;
  registry->pruneWindows(10, list, windows, budget, 1e9);
  AXWindowList incomplete{{win(1)}, false};
  budget = 10;
  registry->pruneWindows(10, incomplete, windows, budget, 1e9);
  EXPECT_EQ(identityCount(), 5u);
  EXPECT_EQ(budget, 10);

  registry->pruneWindows(10, list, windows, budget, 1e9);
  EXPECT_EQ(budget, 6);  // four identities of pid 10 cost one each
  EXPECT_TRUE(hasIdentity("w1"));
  EXPECT_TRUE(hasIdentity("w2"));
  EXPECT_FALSE(hasIdentity("ax3"));
  EXPECT_TRUE(hasIdentity("ax4"));
  EXPECT_FALSE(hasIdentity("w5"));
  EXPECT_EQ(registry->publicWindowId("w5"), "w5");
}

TEST_F(RegistryTest, PruneStopsAtTheBudgetAndTheDeadline) {
  for (std::uint64_t i = 1; i <= 4; ++i) registry->windowId(win(i), 10, std::nullopt, 1);
  AXWindowList empty{{}, true};
  std::int64_t budget = 2;
  registry->pruneWindows(10, empty, {}, budget, 1e9);
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(identityCount(), 2u);
  budget = 10;
  registry->pruneWindows(10, empty, {}, budget, desktop.systemUptime());
  EXPECT_EQ(budget, 10);
  EXPECT_EQ(identityCount(), 2u);
}

TEST_F(RegistryTest, TerminationRemovesTheIdentitiesOfTheProcessOnly) {
  desktop.addApplication({.pid = 10, .bundleIdentifier = "com.example.a"});
  desktop.addApplication({.pid = 20, .bundleIdentifier = "com.example.b"});
  registry->windowId(win(1), 10, "w1", 1);
  registry->windowId(win(2), 20, "w2", 1);
  registry->windowId(win(3), 10, std::nullopt, 1);
  Observation o;
  o.pids["w1"] = 10;
  registry->keep("o", o);
  registry->failedWindowRead(10);

  // A notification without a running application changes nothing.
  desktop.postWorkspaceNotification(
      {std::string(platform::NSWorkspaceDidTerminateApplicationNotification), std::nullopt});
  EXPECT_EQ(identityCount(), 3u);

  desktop.terminateApplication(10);
  auto c = registry->contents();
  ASSERT_EQ(c.windowIds.size(), 1u);
  EXPECT_EQ(c.windowIds[0].id, "w2");
  EXPECT_EQ(c.windowAliases, (std::map<std::string, std::string>{{"w2", "w2"}}));
  EXPECT_TRUE(registry->observation("o"));
  EXPECT_EQ(c.pendingWindowIds[1].size(), 3u);
  EXPECT_FALSE(registry->canReadWindows(10));
}

TEST_F(RegistryTest, TheObserverHoldsTheRegistryWeakly) {
  desktop.addApplication({.pid = 10});
  std::weak_ptr<Registry> weak = registry;
  registry.reset();
  EXPECT_TRUE(weak.expired());
  desktop.terminateApplication(10);  // no registry left to touch
  // A registry that still exists while the block runs is not kept alive by it.
  auto other = Registry::create(desktop, desktop);
  desktop.addApplication({.pid = 11});
  other->windowId(win(1, 11), 11, std::nullopt, 1);
  desktop.terminateApplication(11);
  EXPECT_TRUE(other->contents().windowIds.empty());
  EXPECT_EQ(other.use_count(), 1);
}

TEST_F(RegistryTest, ProcessStartTimeNoticesPidReuse) {
  desktop.addApplication({.pid = 30, .startTime = {{1700000000, 10}}});
  auto first = ProcessStartTime::read(desktop, 30);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (ProcessStartTime{1700000000, 10}));
  desktop.terminateApplication(30);
  EXPECT_FALSE(ProcessStartTime::read(desktop, 30));
  desktop.addApplication({.pid = 30, .startTime = {{1700000000, 11}}});
  auto second = ProcessStartTime::read(desktop, 30);
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  desktop.setProcessStartTime(31, 0, 5);  // no start time recorded: not counted
  EXPECT_FALSE(ProcessStartTime::read(desktop, 31));
}

TEST_F(RegistryTest, AppFocusedElementReadsWithAOneSecondTimeout) {
  desktop.addApplication({.pid = 40});
  auto app = desktop.applicationElement(40);
  auto field = desktop.addElement(40);
  desktop.setAttribute(app, "AXFocusedUIElement", desktop.value(field));
  desktop.clearCalls();
  auto [code, element] = appFocusedElement(desktop, 40);
  EXPECT_EQ(code, platform::AXError::Success);
  EXPECT_EQ(element, desktop.reference(field));
  auto calls = desktop.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].function, "AXUIElementCopyAttributeValue");
  EXPECT_FLOAT_EQ(static_cast<float>(calls[1].timeout), 1.0f);

  desktop.setAttribute(app, "AXFocusedUIElement", "not an element");
  auto notElement = appFocusedElement(desktop, 40);
  EXPECT_EQ(notElement.first, platform::AXError::Success);
  EXPECT_FALSE(notElement.second.has_value());
  desktop.setAttributeError(app, "AXFocusedUIElement", platform::AXError::NoValue);
  EXPECT_EQ(appFocusedElement(desktop, 40).first, platform::AXError::NoValue);
  EXPECT_EQ(appFocusedElement(desktop, 41).first, platform::AXError::CannotComplete);
}

}  // namespace
}  // namespace deskpilot

namespace deskpilot {
namespace {

// The call hook sees every platform call on its own thread; none may come
// while the registry lock is held.
TEST(RegistryLockTest, NoPlatformCallUnderTheLock) {
  platform::sim::Desktop desktop;
  desktop.setAccessibilityTrusted(true);
  desktop.useVirtualClock(1.0);
  auto registry = Registry::create(desktop, desktop);
  int calls = 0;
  int underLock = 0;
  desktop.setCallHook([&](const platform::sim::CallRecord&) {
    ++calls;
    if (registry->lockHeldByThisThread()) ++underLock;
  });
  desktop.addApplication({.pid = 10, .startTime = {{5, 6}}});
  registry->windowId(platform::Element::make(1, 10), 10, std::nullopt, 1);
  (void)ProcessStartTime::read(desktop, 10);
  (void)appFocusedElement(desktop, 10);
  registry->failedWindowRead(10);
  (void)registry->canReadWindows(10);
  std::int64_t budget = 5;
  registry->pruneWindows(10, AXWindowList{{}, true}, {}, budget, 100.0);
  desktop.terminateApplication(10);
  EXPECT_GE(calls, 3);
  EXPECT_EQ(underLock, 0);
  EXPECT_FALSE(registry->lockHeldByThisThread());
}

}  // namespace
}  // namespace deskpilot
