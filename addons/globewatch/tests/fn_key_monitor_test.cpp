#include "globewatch/fn_key_monitor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace globewatch {
namespace {

using platform::sim::Desktop;
using platform::sim::UserEvent;

constexpr std::int64_t kFnKeyCode = 63;

UserEvent fn(bool down) {
  return {.type = 12,
          .flags = down ? platform::kCGEventFlagMaskSecondaryFn : 0,
          .fields = {{platform::kCGKeyboardEventKeycode, kFnKeyCode}}};
}

UserEvent arrow() { return {.type = 10, .fields = {{platform::kCGKeyboardEventKeycode, 123}}}; }

// Reports as the monitor thread makes them, with the thread that made each.
class Recorder {
 public:
  ReportFunction function() {
    return [this](const FnKeyReport& report) {
      std::scoped_lock lock(mutex_);
      reports_.push_back(report);
      threads_.push_back(std::this_thread::get_id());
    };
  }
  std::vector<std::pair<std::int32_t, double>> reports() const {
    std::scoped_lock lock(mutex_);
    std::vector<std::pair<std::int32_t, double>> out;
    for (const auto& r : reports_) out.emplace_back(r.kind, r.uptime);
    return out;
  }
  std::vector<std::thread::id> threads() const {
    std::scoped_lock lock(mutex_);
    return threads_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<FnKeyReport> reports_;
  std::vector<std::thread::id> threads_;
};

class FnKeyMonitorTest : public ::testing::Test {
 protected:
  FnKeyMonitorTest() {
    desktop_.setAccessibilityTrusted(true);
    desktop_.useVirtualClock(20);
  }
  void enter(const UserEvent& event) {
    desktop_.events().userInput(event);
    ASSERT_TRUE(desktop_.eventTaps().waitUntilIdle(30));
  }
  std::size_t streamSize() { return desktop_.events().streamEvents().size(); }

  Desktop desktop_;
  Recorder recorder_;
};

TEST_F(FnKeyMonitorTest, WatchesOnItsOwnThreadUntilStopJoinsIt) {
  FnKeyMonitor monitor(desktop_.services(), recorder_.function());
  ASSERT_EQ(monitor.start(), FnKeyMonitor::StartResult::Watching);
  ASSERT_EQ(desktop_.eventTaps().taps().size(), 1u);
  EXPECT_TRUE(desktop_.eventTaps().taps()[0].enabled);
  enter(fn(true));
  enter(fn(false));
  EXPECT_EQ(recorder_.reports(), (std::vector<std::pair<std::int32_t, double>>{{0, 20000.0}, {1, 20000.0}}));
  EXPECT_EQ(streamSize(), 0u);  // a lone press reaches no one
  auto threads = recorder_.threads();
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[0], threads[1]);

  monitor.stop();
  EXPECT_TRUE(desktop_.eventTaps().taps().empty());
  enter(fn(true));
  EXPECT_EQ(recorder_.reports().size(), 2u);
  EXPECT_EQ(streamSize(), 1u);
  monitor.stop();  // a second stop does nothing
}

TEST_F(FnKeyMonitorTest, WithoutATapOrItsSourceTheThreadGivesUpAndLeavesNoTap) {
  FnKeyMonitor monitor(desktop_.services(), recorder_.function());
  desktop_.setAccessibilityTrusted(false);
  EXPECT_EQ(monitor.start(), FnKeyMonitor::StartResult::TapFailed);
  monitor.stop();
  desktop_.setAccessibilityTrusted(true);
  desktop_.eventTaps().setRunLoopSourceCreationFails(true);
  EXPECT_EQ(monitor.start(), FnKeyMonitor::StartResult::TapFailed);
  monitor.stop();
  EXPECT_TRUE(desktop_.eventTaps().taps().empty());
  desktop_.eventTaps().setRunLoopSourceCreationFails(false);
  EXPECT_EQ(monitor.start(), FnKeyMonitor::StartResult::Watching);
  monitor.stop();
  EXPECT_TRUE(recorder_.reports().empty());
}

TEST_F(FnKeyMonitorTest, AnFnPressThatCannotBeCopiedPasses) {
  FnKeyMonitor monitor(desktop_.services(), recorder_.function());
  ASSERT_EQ(monitor.start(), FnKeyMonitor::StartResult::Watching);
  desktop_.events().setCreationFails(platform::sim::EventCreation::Copy, true);
  enter(fn(true));
  enter(fn(false));
  monitor.stop();
  EXPECT_EQ(recorder_.reports().size(), 2u);
  EXPECT_EQ(streamSize(), 2u);
}

// Under ThreadSanitizer: starts and stops while other threads keep entering
// Fn presses and arrow keys and the system keeps disabling the tap.
TEST_F(FnKeyMonitorTest, StartsAndStopsWhileEventsArriveAndTheSystemDisablesTheTap) {
  FnKeyMonitor monitor(desktop_.services(), recorder_.function());
  std::atomic<bool> done{false};
  std::vector<std::thread> others;
  for (int i = 0; i < 2; ++i) {
    others.emplace_back([&] {
      for (int n = 0; !done; ++n) {
        desktop_.events().userInput(n % 3 == 1 ? arrow() : fn(n % 3 == 0));
        std::this_thread::yield();
      }
    });
  }
  others.emplace_back([&] {
    while (!done) {
      desktop_.eventTaps().disableBySystem(platform::kCGEventTapDisabledByTimeout);
      std::this_thread::yield();
    }
  });
  for (int cycle = 0; cycle < 20; ++cycle) {
    ASSERT_EQ(monitor.start(), FnKeyMonitor::StartResult::Watching);
    std::this_thread::yield();
    monitor.stop();
  }
  done = true;
  for (auto& t : others) t.join();
  ASSERT_TRUE(desktop_.eventTaps().waitUntilIdle(30));
  EXPECT_TRUE(desktop_.eventTaps().taps().empty());
  // Every report came from a monitor thread, none after the last stop.
  auto threads = recorder_.threads();
  for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id());
  enter(fn(true));
  EXPECT_EQ(recorder_.threads().size(), threads.size());
}

}  // namespace
}  // namespace globewatch
