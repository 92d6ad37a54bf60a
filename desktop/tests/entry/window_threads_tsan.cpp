#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "window_desktop.hpp"

namespace deskpilot::testing {
namespace {

// Runs `call` on a worker thread while this (the main) thread serves the
// main queue, and gives its answer and the worker's thread id.
template <class Call>
std::pair<std::string, std::thread::id> onWorker(platform::sim::Desktop& sim, Call call) {
  auto answer = std::async(std::launch::async, [&] { return std::pair{take(call()), std::this_thread::get_id()}; });
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) sim.pumpMainQueue();
  return answer.get();
}

TEST(WindowThreads, TheDisplayLookupRunsOnTheMainThreadAndTheRestOnTheWorker) {
  WindowDesktop desktop;
  auto [answer, worker] = onWorker(desktop.sim, [] {
    return dp_window_action(R"({"observationId":"o","windowId":"w11","action":"tile_window","layout":"left"})", 11);
  });
  EXPECT_EQ(answer, R"({"outcome":"ok","bounds":{"x":0,"y":25,"width":720,"height":875}})");
  int screens = 0;
  int others = 0;
  for (const auto& call : desktop.sim.calls()) {
    if (call.function == "NSScreen.screens") {
      ++screens;
      EXPECT_TRUE(call.mainThread);
    } else {
      ++others;
      EXPECT_EQ(call.thread, worker) << call.function;
      EXPECT_FALSE(call.mainThread) << call.function;
    }
  }
  EXPECT_EQ(screens, 1);
  EXPECT_GT(others, 0);
  for (const auto& write : desktop.sim.writes()) EXPECT_FALSE(write.mainThread) << write.attribute;
  EXPECT_EQ(desktop.sim.writes().size(), 2u);
}

// A main thread that has stopped serving its queue (the host is exiting)
// answers no display lookup: the tile gives up in time and writes nothing.
TEST(WindowThreads, ATileGivesUpOnAMainThreadThatDoesNotServe) {
  WindowDesktop desktop;
  const double start = desktop.sim.systemUptime();
  auto answer = std::async(std::launch::async, [] {
    return take(
        dp_window_action(R"({"observationId":"o","windowId":"w11","action":"tile_window","layout":"left"})", 14));
  });
  EXPECT_EQ(answer.get(), R"({"outcome":"failed","code":"internal","message":"Cannot find the window display"})");
  EXPECT_DOUBLE_EQ(desktop.sim.systemUptime(), start + 2.0);
  EXPECT_TRUE(desktop.sim.writes().empty());
  // Served late, the lookup no longer runs.
  desktop.sim.pumpMainQueue();
  for (const auto& call : desktop.sim.calls()) EXPECT_NE(call.function, "NSScreen.screens");
}

TEST(WindowThreads, ActivationUsesOnlyItsOwnThread) {
  WindowDesktop desktop;
  auto [answer, worker] =
      onWorker(desktop.sim, [] { return dp_activate(R"({"observationId":"o","windowId":"w11"})", 12); });
  EXPECT_EQ(answer, R"({"outcome":"ok"})");
  for (const auto& call : desktop.sim.calls()) EXPECT_EQ(call.thread, worker) << call.function;
  EXPECT_EQ(desktop.sim.windowOrder().front(), 11u);
}

// dp_cancel from another thread while the activation waits inside a call.
TEST(WindowThreads, CancelWhileActivating) {
  WindowDesktop desktop;
  desktop.sim.setActivationRefused(10, true);
  std::promise<void> asked;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> fired{false};
  desktop.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "NSRunningApplication.activateWithOptions:" && !fired.exchange(true)) {
      asked.set_value();
      released.wait();
    }
  });
  auto answer =
      std::async(std::launch::async, [] { return take(dp_activate(R"({"observationId":"o","windowId":"w11"})", 13)); });
  asked.get_future().wait();
  dp_cancel(13);
  release.set_value();
  EXPECT_EQ(answer.get(), R"({"outcome":"cancelled"})");
  desktop.sim.setCallHook(nullptr);
}

}  // namespace
}  // namespace deskpilot::testing
