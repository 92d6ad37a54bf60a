#include "platform/sim/desktop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace platform::sim {
namespace {

class SimDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop.setAccessibilityTrusted(true);
    desktop.useVirtualClock(100.0);
    desktop.addApplication({.pid = 42, .bundleIdentifier = "com.example.editor", .startTime = {{1700000000, 250}}});
    app = desktop.applicationElement(42);
    window = desktop.addElement(42);
    desktop.setAttribute(app, "AXWindows", desktop.values({window}));
    desktop.setAttribute(window, "AXTitle", "Notes", true);
    desktop.setAttribute(window, "AXRole", "AXWindow");
  }
  Desktop desktop;
  ElementId app = 0;
  ElementId window = 0;
};

TEST_F(SimDesktopTest, UntouchedDesktopIsEmptyAndUntrusted) {
  Desktop fresh;
  EXPECT_FALSE(fresh.isProcessTrusted());
  EXPECT_FALSE(fresh.preflightScreenCaptureAccess());
  EXPECT_TRUE(fresh.runningApplications().empty());
  auto list = fresh.copyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->array().empty());
  auto r = fresh.copyAttributeValue(fresh.createSystemWide(), "AXFocusedApplication");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), AXError::APIDisabled);
}

TEST_F(SimDesktopTest, SlowCallAdvancesClockByTimeoutAndCannotComplete) {
  Element e = desktop.reference(window);
  desktop.setDelay(window, 0.5);
  ASSERT_TRUE(desktop.setMessagingTimeout(e, 0.12f));
  auto r = desktop.copyAttributeValue(e, "AXTitle");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), AXError::CannotComplete);
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 100.0 + static_cast<double>(0.12f));

  // A call within the time-out takes its delay and answers.
  ASSERT_TRUE(desktop.setMessagingTimeout(e, 1.0f));
  auto ok = desktop.copyAttributeValue(e, "AXTitle");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->string(), "Notes");
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 100.0 + static_cast<double>(0.12f) + 0.5);
}

TEST_F(SimDesktopTest, TimeoutBelongsToTheObjectAndFallsBackToSystemWide) {
  Element a = desktop.reference(window);
  Element b = desktop.reference(window);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.sameObject(b));
  ASSERT_TRUE(desktop.setMessagingTimeout(a, 0.25f));
  ASSERT_TRUE(desktop.setMessagingTimeout(desktop.createSystemWide(), 2.0f));
  desktop.clearCalls();
  (void)desktop.copyAttributeValue(a, "AXTitle");
  (void)desktop.copyAttributeValue(b, "AXTitle");
  auto calls = desktop.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FLOAT_EQ(static_cast<float>(calls[0].timeout), 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(calls[1].timeout), 2.0f);
  EXPECT_EQ(calls[0].function, "AXUIElementCopyAttributeValue");
  EXPECT_EQ(calls[0].attribute, "AXTitle");
  EXPECT_EQ(calls[0].element, window);
  EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
}

TEST_F(SimDesktopTest, ElementErrorFailsEveryCallIncludingTheTimeout) {
  desktop.setElementError(window, AXError::CannotComplete);
  Element e = desktop.reference(window);
  EXPECT_EQ(desktop.setMessagingTimeout(e, 0.5f).error(), AXError::CannotComplete);
  EXPECT_EQ(desktop.copyAttributeValue(e, "AXTitle").error(), AXError::CannotComplete);
  desktop.setElementError(window, AXError::Success);
  EXPECT_TRUE(desktop.setMessagingTimeout(e, 0.5f));
  EXPECT_TRUE(desktop.copyAttributeValue(e, "AXTitle"));
}

TEST_F(SimDesktopTest, MultipleAttributeReadPutsErrorsInPlace) {
  desktop.setAttributeError(window, "AXSubrole", AXError::CannotComplete);
  std::vector<std::string> names{"AXTitle", "AXSubrole", "AXMissing"};
  auto r = desktop.copyMultipleAttributeValues(desktop.reference(window), names, 0);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0].string(), "Notes");
  EXPECT_EQ((*r)[1].error(), AXError::CannotComplete);
  EXPECT_EQ((*r)[2].error(), AXError::AttributeUnsupported);
  auto stop = desktop.copyMultipleAttributeValues(desktop.reference(window), names,
                                                  Accessibility::kCopyMultipleAttributeOptionStopOnError);
  ASSERT_FALSE(stop);
  EXPECT_EQ(stop.error(), AXError::CannotComplete);
}

TEST_F(SimDesktopTest, ArrayAttributesCountAndSlice) {
  ElementId second = desktop.addElement(42);
  desktop.setAttribute(app, "AXWindows", desktop.values({window, second}));
  Element a = desktop.reference(app);
  EXPECT_EQ(desktop.getAttributeValueCount(a, "AXWindows").value(), 2);
  auto slice = desktop.copyAttributeValues(a, "AXWindows", 1, 5);
  ASSERT_TRUE(slice);
  ASSERT_EQ(slice->array().size(), 1u);
  EXPECT_EQ(slice->array()[0].element(), desktop.reference(second));
  EXPECT_EQ(desktop.getAttributeValueCount(a, "AXChildren").error(), AXError::AttributeUnsupported);
  desktop.setAttribute(app, "AXChildren", CFValue());
  EXPECT_EQ(desktop.getAttributeValueCount(a, "AXChildren").error(), AXError::NoValue);
}

TEST_F(SimDesktopTest, WindowListOptions) {
  desktop.addWindow({.number = 10, .pid = 42, .bounds = {{0, 0}, {100, 50}}, .title = "Notes"});
  desktop.addWindow({.number = 11, .pid = 42, .bounds = {{5, 5}, {10, 10}}, .onScreen = false});
  desktop.addWindow({.number = 1, .pid = 1, .layer = -2147483623, .desktopElement = true});
  auto all = desktop.copyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID);
  EXPECT_EQ(all->array().size(), 3u);
  auto on = desktop.copyWindowInfo(kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, 0);
  ASSERT_EQ(on->array().size(), 1u);
  EXPECT_EQ(on->array()[0].find(kCGWindowNumber)->integer(), 10);
  EXPECT_EQ(rectFromDictionary(*on->array()[0].find(kCGWindowBounds)), (Rect{{0, 0}, {100, 50}}));
  auto one = desktop.copyWindowInfo(kCGWindowListOptionIncludingWindow, 11);
  ASSERT_EQ(one->array().size(), 1u);
  EXPECT_EQ(one->array()[0].find(kCGWindowIsOnscreen), nullptr);
  desktop.setWindowListUnavailable(true);
  EXPECT_FALSE(desktop.copyWindowInfo(0, 0));
}

TEST_F(SimDesktopTest, ProcessStartTimeThroughProcPidInfo) {
  ProcBsdInfo info{};
  EXPECT_EQ(desktop.procPidInfo(42, PROC_PIDTBSDINFO, 0, &info, sizeof info), 136);
  EXPECT_EQ(info.pbi_start_tvsec, 1700000000u);
  EXPECT_EQ(info.pbi_start_tvusec, 250u);
  EXPECT_EQ(desktop.procPidInfo(43, PROC_PIDTBSDINFO, 0, &info, sizeof info), 0);
}

TEST_F(SimDesktopTest, TerminationPostsNotificationAndInvalidatesElements) {
  std::vector<WorkspaceNotification> seen;
  ObserverToken token = desktop.addObserver(NSWorkspaceDidTerminateApplicationNotification,
                                            [&](const WorkspaceNotification& n) { seen.push_back(n); });
  desktop.terminateApplication(42);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(seen[0].application);
  EXPECT_EQ(seen[0].application->pid, 42);
  EXPECT_TRUE(seen[0].application->terminated);
  EXPECT_FALSE(desktop.runningApplication(42));
  EXPECT_EQ(desktop.copyAttributeValue(desktop.reference(window), "AXTitle").error(), AXError::InvalidUIElement);
  desktop.removeObserver(token);
  desktop.postWorkspaceNotification({std::string(NSWorkspaceDidTerminateApplicationNotification), std::nullopt});
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SimDesktopTest, MainQueueRunsInOrderWhenPumped) {
  std::vector<int> order;
  std::thread worker([&] {
    desktop.asyncMain([&] { order.push_back(1); });
    desktop.asyncMain([&] { order.push_back(2); });
  });
  worker.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(desktop.pumpMainQueue(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(platform::isMainThread());
}

TEST_F(SimDesktopTest, TimedWaitUnderVirtualClockAdvancesIt) {
  auto sem = desktop.createSemaphore(0);
  EXPECT_FALSE(sem->wait(5.0));
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 105.0);
  std::thread signaller([&] { sem->signal(); });
  signaller.join();
  EXPECT_TRUE(sem->wait(5.0));
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 105.0);
}

// syncMain waits for the main thread only while someone serves the main
// queue. With nobody serving it, it gives up at once and queues nothing.
TEST_F(SimDesktopTest, SyncMainGivesUpAtOnceWhenNobodyServesTheMainQueue) {
  ASSERT_FALSE(desktop.mainQueueServed());
  bool ran = false;
  bool answered = true;
  std::thread worker([&] { answered = desktop.syncMain([&] { ran = true; }); });
  worker.join();
  EXPECT_FALSE(answered);
  EXPECT_EQ(desktop.pendingMainTasks(), 0u);
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 100.0);

  // On the main thread itself it would wait for itself, served or not.
  desktop.setMainQueueServed(true);
  EXPECT_FALSE(desktop.syncMain([&] { ran = true; }));
  EXPECT_EQ(desktop.pendingMainTasks(), 0u);
  EXPECT_FALSE(ran);
}

// A server that goes away (a host that exits) sends a waiting worker back at
// once, and the task, which may refer to the worker's locals, never runs,
// even if the queue is pumped later. Time plays no part: the clock has not
// moved.
TEST_F(SimDesktopTest, SyncMainGivesUpWhenTheServerGoesAwayWhileItWaits) {
  desktop.setMainQueueServed(true);
  bool ran = false;
  auto answer = std::async(std::launch::async, [&] { return desktop.syncMain([&] { ran = true; }); });
  while (desktop.pendingMainTasks() == 0) std::this_thread::yield();
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  desktop.setMainQueueServed(false);
  EXPECT_FALSE(answer.get());
  EXPECT_EQ(desktop.pumpMainQueue(), 1u);
  EXPECT_FALSE(ran);
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 100.0);
}

}  // namespace
}  // namespace platform::sim
