#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace platform::sim {
namespace {

// Two applications: 1 with windows 11 and 12 (accessibility elements tied to
// them), 2 with window 21; the window server lists 21, 11, 12 front to back.
class SimWindowArrangementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop.setAccessibilityTrusted(true);
    desktop.useVirtualClock(100.0);
    desktop.addApplication({.pid = 1});
    desktop.addApplication({.pid = 2, .active = true});
    desktop.addWindow({.number = 21, .pid = 2, .bounds = {{0, 0}, {50, 50}}});
    desktop.addWindow({.number = 11, .pid = 1, .bounds = {{10, 20}, {300, 200}}});
    desktop.addWindow({.number = 12, .pid = 1, .bounds = {{40, 40}, {100, 100}}});
    first = axWindow(11, {{10, 20}, {300, 200}});
    second = axWindow(12, {{40, 40}, {100, 100}});
  }

  ElementId axWindow(std::uint32_t number, Rect frame, double lag = 0) {
    ElementId id = desktop.addElement(1);
    desktop.setAttribute(id, "AXPosition", frame.origin, true);
    desktop.setAttribute(id, "AXSize", frame.size, true);
    desktop.setActions(id, {"AXRaise"});
    desktop.linkWindow(id, number, lag);
    return id;
  }

  std::optional<Rect> serverBounds(std::uint32_t number) {
    auto list = desktop.copyWindowInfo(kCGWindowListOptionIncludingWindow, number);
    if (!list || list->array().empty()) return std::nullopt;
    return rectFromDictionary(*list->array()[0].find(kCGWindowBounds));
  }

  Desktop desktop;
  ElementId first = 0;
  ElementId second = 0;
};

TEST_F(SimWindowArrangementTest, ServerBoundsFollowAccessibilityWritesAfterTheLag) {
  desktop.linkWindow(first, 11, 0.5);
  Element window = desktop.reference(first);
  ASSERT_TRUE(desktop.setAttributeValue(window, "AXSize", Size{400, 300}));
  ASSERT_TRUE(desktop.setAttributeValue(window, "AXPosition", Point{5, 6}));
  EXPECT_EQ(serverBounds(11), (Rect{{10, 20}, {300, 200}}));
  desktop.advanceClock(0.49);
  EXPECT_EQ(serverBounds(11), (Rect{{10, 20}, {300, 200}}));
  desktop.advanceClock(0.02);
  EXPECT_EQ(serverBounds(11), (Rect{{5, 6}, {400, 300}}));
  EXPECT_EQ(serverBounds(12), (Rect{{40, 40}, {100, 100}}));

  // A refused write does not reach the server; a window with an endless lag
  // never follows.
  desktop.setWriteAnswers(first, "AXPosition", {AXError::CannotComplete});
  EXPECT_FALSE(desktop.setAttributeValue(window, "AXPosition", Point{70, 80}));
  desktop.linkWindow(second, 12, std::numeric_limits<double>::infinity());
  ASSERT_TRUE(desktop.setAttributeValue(desktop.reference(second), "AXPosition", Point{1, 2}));
  desktop.advanceClock(1000);
  EXPECT_EQ(serverBounds(11), (Rect{{5, 6}, {400, 300}}));
  EXPECT_EQ(serverBounds(12), (Rect{{40, 40}, {100, 100}}));
}

TEST_F(SimWindowArrangementTest, WriteAdjustmentIsWhatTheApplicationAndTheServerTake) {
  desktop.setWriteAdjustment(first, "AXSize", [](const CFValue& v) {
    return CFValue(Size{std::min(v.size().width, 500.0), std::min(v.size().height, 500.0)});
  });
  Element window = desktop.reference(first);
  ASSERT_TRUE(desktop.setAttributeValue(window, "AXSize", Size{800, 450}));
  EXPECT_EQ(desktop.copyAttributeValue(window, "AXSize")->size(), (Size{500, 450}));
  EXPECT_EQ(desktop.writes().back().value.size(), (Size{800, 450}));
  EXPECT_EQ(serverBounds(11), (Rect{{10, 20}, {500, 450}}));
}

TEST_F(SimWindowArrangementTest, ValueCreationFailsForTheKindsScriptedUntilReset) {
  EXPECT_EQ(desktop.createPointValue(Point{1, 2}), CFValue(Point{1, 2}));
  EXPECT_EQ(desktop.createSizeValue(Size{3, 4}), CFValue(Size{3, 4}));
  desktop.setValueCreationFails(CFValue::Kind::Point, true);
  EXPECT_EQ(desktop.createPointValue(Point{1, 2}), std::nullopt);
  EXPECT_EQ(desktop.createSizeValue(Size{3, 4}), CFValue(Size{3, 4}));
  desktop.setValueCreationFails(CFValue::Kind::Size, true);
  EXPECT_EQ(desktop.createSizeValue(Size{3, 4}), std::nullopt);
  desktop.setValueCreationFails(CFValue::Kind::Point, false);
  EXPECT_EQ(desktop.createPointValue(Point{1, 2}), CFValue(Point{1, 2}));
  EXPECT_EQ(desktop.createSizeValue(Size{3, 4}), std::nullopt);
  // Made in this process: no call is recorded.
  desktop.clearCalls();
  (void)desktop.createPointValue(Point{1, 2});
  EXPECT_TRUE(desktop.calls().empty());
  desktop.reset();
  EXPECT_EQ(desktop.createSizeValue(Size{3, 4}), CFValue(Size{3, 4}));
}

TEST_F(SimWindowArrangementTest, RaiseOrdersWithinTheApplicationUnlessItIsActive) {
  using Order = std::vector<std::uint32_t>;
  ElementId appElement = desktop.applicationElement(1);
  ASSERT_TRUE(desktop.performAction(desktop.reference(second), "AXRaise"));
  EXPECT_EQ(desktop.windowOrder(), (Order{21, 12, 11}));
  auto focused = desktop.copyAttributeValue(desktop.reference(appElement), "AXFocusedWindow");
  ASSERT_TRUE(focused && focused->isElement());
  EXPECT_EQ(focused->element().id(), second);
  EXPECT_EQ(desktop.copyAttributeValue(desktop.reference(appElement), "AXMainWindow")->element().id(), second);

  desktop.activateApplication(1);
  ASSERT_TRUE(desktop.performAction(desktop.reference(first), "AXRaise"));
  EXPECT_EQ(desktop.windowOrder(), (Order{11, 21, 12}));
}

TEST_F(SimWindowArrangementTest, PerformedActionsAnswerAsScriptedAndAreRecorded) {
  int effects = 0;
  desktop.setActionEffect(first, "AXRaise", [&] { ++effects; });
  desktop.setActionAnswers(first, "AXRaise", {AXError::CannotComplete});
  Element window = desktop.reference(first);
  ASSERT_TRUE(desktop.setMessagingTimeout(window, 1.0f));

  auto refused = desktop.performAction(window, "AXRaise");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), AXError::CannotComplete);
  EXPECT_EQ(desktop.windowOrder(), (std::vector<std::uint32_t>{21, 11, 12}));
  EXPECT_EQ(effects, 0);

  auto unlisted = desktop.performAction(window, "AXPress");
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), AXError::ActionUnsupported);

  std::thread worker([&] { EXPECT_TRUE(desktop.performAction(window, "AXRaise")); });
  worker.join();
  EXPECT_EQ(effects, 1);

  auto performed = desktop.performedActions();
  ASSERT_EQ(performed.size(), 3u);
  EXPECT_EQ(performed[0].action, "AXRaise");
  EXPECT_EQ(performed[0].result, AXError::CannotComplete);
  EXPECT_EQ(performed[1].result, AXError::ActionUnsupported);
  EXPECT_EQ(performed[2].result, AXError::Success);
  EXPECT_EQ(performed[2].element, first);
  EXPECT_EQ(performed[2].timeout, 1.0);
  EXPECT_TRUE(performed[0].mainThread);
  EXPECT_FALSE(performed[2].mainThread);
  EXPECT_NE(performed[2].thread, std::this_thread::get_id());
  auto calls = desktop.calls();
  EXPECT_EQ(calls.back().function, "AXUIElementPerformAction");
  EXPECT_EQ(calls.back().attribute, "AXRaise");
  desktop.clearPerformedActions();
  EXPECT_TRUE(desktop.performedActions().empty());
}

TEST_F(SimWindowArrangementTest, ActivationBringsWindowsForwardAndFocusesTheApplication) {
  using Order = std::vector<std::uint32_t>;
  int notified = 0;
  desktop.addObserver(NSWorkspaceDidActivateApplicationNotification,
                      [&](const WorkspaceNotification& n) { notified += n.application && n.application->pid == 1; });
  desktop.setActivationRefused(1, true);
  EXPECT_FALSE(desktop.activateWithOptions(1, 0));
  EXPECT_EQ(desktop.windowOrder(), (Order{21, 11, 12}));
  EXPECT_FALSE(desktop.runningApplication(1)->active);

  desktop.setActivationRefused(1, false);
  EXPECT_TRUE(desktop.activateWithOptions(1, 0));
  EXPECT_EQ(desktop.windowOrder(), (Order{11, 21, 12}));  // the front window alone
  EXPECT_TRUE(desktop.runningApplication(1)->active);
  EXPECT_FALSE(desktop.runningApplication(2)->active);
  EXPECT_EQ(notified, 1);
  auto focusedApp = desktop.copyAttributeValue(desktop.createSystemWide(), "AXFocusedApplication");
  ASSERT_TRUE(focusedApp && focusedApp->isElement());
  EXPECT_EQ(focusedApp->element().id(), desktop.applicationElement(1));

  EXPECT_TRUE(desktop.activateWithOptions(2, NSApplicationActivateAllWindows));
  EXPECT_EQ(desktop.windowOrder(), (Order{21, 11, 12}));
  EXPECT_TRUE(desktop.activateWithOptions(1, NSApplicationActivateAllWindows));
  EXPECT_EQ(desktop.windowOrder(), (Order{11, 12, 21}));
  EXPECT_FALSE(desktop.activateWithOptions(99, 0));

  desktop.setHidden(1, true);
  EXPECT_TRUE(desktop.unhide(1));
  EXPECT_FALSE(desktop.runningApplication(1)->hidden);
  EXPECT_FALSE(desktop.unhide(99));

  std::vector<std::string> recorded;
  for (const auto& call : desktop.calls()) {
    if (call.function.starts_with("NSRunningApplication")) {
      recorded.push_back(call.function + " " + std::to_string(call.pid) + " " + call.attribute);
    }
  }
  EXPECT_EQ(recorded, (std::vector<std::string>{
                          "NSRunningApplication.activateWithOptions: 1 0",
                          "NSRunningApplication.activateWithOptions: 1 0",
                          "NSRunningApplication.activateWithOptions: 2 1",
                          "NSRunningApplication.activateWithOptions: 1 1",
                          "NSRunningApplication.activateWithOptions: 99 0",
                          "NSRunningApplication.unhide 1 ",
                          "NSRunningApplication.unhide 99 ",
                      }));
}

TEST_F(SimWindowArrangementTest, ScreensAreRecordedWithTheirThread) {
  Screen primary{{{0, 0}, {1440, 900}}, {{0, 70}, {1440, 805}}};
  desktop.addScreen(primary);
  desktop.addScreen(Screen{{{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1080}}});
  std::vector<Screen> read;
  std::thread worker([&] { read = desktop.screens(); });
  worker.join();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], primary);
  EXPECT_EQ(desktop.calls().back().function, "NSScreen.screens");
  EXPECT_FALSE(desktop.calls().back().mainThread);
  desktop.reset();
  EXPECT_TRUE(desktop.screens().empty());
  EXPECT_TRUE(desktop.calls().back().mainThread);
}

TEST_F(SimWindowArrangementTest, SyncMainWaitsForTheMainThreadAndSleepMovesTheVirtualClock) {
  desktop.setMainQueueServed(true);
  std::atomic<bool> ranOnMain{false};
  auto done = std::async(std::launch::async, [&] { return desktop.syncMain([&] { ranOnMain = isMainThread(); }); });
  while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) desktop.pumpMainQueue();
  EXPECT_TRUE(done.get());
  EXPECT_TRUE(ranOnMain);
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 100.0);

  desktop.sleepFor(0.25);
  EXPECT_DOUBLE_EQ(desktop.systemUptime(), 100.25);
  bool due = false;
  desktop.afterMain(0.5, [&] { due = true; });
  desktop.sleepFor(0.5);
  desktop.pumpMainQueue();
  EXPECT_TRUE(due);
}

}  // namespace
}  // namespace platform::sim
