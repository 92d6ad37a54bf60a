#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "window_desktop.hpp"

namespace deskpilot::testing {
namespace {

// This (the main) thread serves the process-wide main queue while it lives.
struct ServingMainQueue {
  platform::sim::Desktop& sim;
  explicit ServingMainQueue(platform::sim::Desktop& desktop) : sim(desktop) { sim.setMainQueueServed(true); }
  ~ServingMainQueue() { sim.setMainQueueServed(false); }
  ServingMainQueue(const ServingMainQueue&) = delete;
  ServingMainQueue& operator=(const ServingMainQueue&) = delete;
};

// Runs `call` on a worker thread while this (the main) thread serves the
// main queue, and gives its answer and the worker's thread id.
template <class Call>
std::pair<std::string, std::thread::id> onWorker(platform::sim::Desktop& sim, Call call) {
  ServingMainQueue serving(sim);
  auto answer = std::async(std::launch::async, [&] { return std::pair{take(call()), std::this_thread::get_id()}; });
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) sim.pumpMainQueue();
  return answer.get();
}

constexpr const char* kTileLeft = R"({"observationId":"o","windowId":"w11","action":"tile_window","layout":"left"})";
constexpr const char* kNoDisplay =
    R"({"outcome":"failed","code":"internal","message":"Cannot find the window display"})";

TEST(WindowThreads, TheDisplayLookupRunsOnTheMainThreadAndTheRestOnTheWorker) {
  WindowDesktop desktop;
  auto [answer, worker] = onWorker(desktop.sim, [] { return dp_window_action(kTileLeft, 11); });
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

// With nobody serving the main queue (a host that uses the library only
// from other threads) a tile gives up at once and writes nothing.
TEST(WindowThreads, ATileGivesUpAtOnceWhenNobodyServesTheMainQueue) {
  WindowDesktop desktop;
  const double start = desktop.sim.systemUptime();
  auto answer = std::async(std::launch::async, [] { return take(dp_window_action(kTileLeft, 14)); });
  EXPECT_EQ(answer.get(), kNoDisplay);
  EXPECT_DOUBLE_EQ(desktop.sim.systemUptime(), start);
  EXPECT_TRUE(desktop.sim.writes().empty());
  EXPECT_EQ(desktop.sim.pendingMainTasks(), 0u);
}

// A main thread that stops serving its queue (the host is exiting) while a
// tile waits for it sends the tile back at once; served late, the lookup no
// longer runs.
TEST(WindowThreads, ATileGivesUpWhenTheMainQueueStopsBeingServed) {
  WindowDesktop desktop;
  desktop.sim.pumpMainQueue();  // what earlier scenes left queued
  std::optional<ServingMainQueue> serving(std::in_place, desktop.sim);
  auto answer = std::async(std::launch::async, [] { return take(dp_window_action(kTileLeft, 15)); });
  while (desktop.sim.pendingMainTasks() == 0) std::this_thread::yield();
  serving.reset();
  EXPECT_EQ(answer.get(), kNoDisplay);
  EXPECT_TRUE(desktop.sim.writes().empty());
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
