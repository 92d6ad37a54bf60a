#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace {

using deskpilot::testing::take;

// The monitors and the poll run on the main thread while workers read the
// input state and post the agent's input, which comes back through the
// monitors.
TEST(InputWatchThreads, MonitorsOnTheMainThreadWhileWorkersReadTheState) {
  platform::sim::Desktop& sim = platform::sim::shared();
  sim.reset();
  sim.setAccessibilityTrusted(true);
  sim.useVirtualClock(1000);
  ASSERT_NE(take(dp_input_state()).find(R"("observer":{)"), std::string::npos);

  constexpr int kWorkers = 3;
  constexpr int kRounds = 100;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::string key = R"({"type":"key","keyCode":1,"down":true,"agent":)" + std::to_string(w + 1) + "}";
      for (int i = 0; i < kRounds; ++i) {
        EXPECT_NE(take(dp_input_state()).find(R"("observer":)"), std::string::npos);
        EXPECT_EQ(take(dp_post_input(key.c_str())), R"({"outcome":"ok"})");
      }
      ++finished;
    });
  }
  while (finished.load() < kWorkers) {
    sim.events().userInput({.type = 10});
    sim.events().setSecureEventInput(finished.load() % 2 == 0);
    sim.advanceClock(0.1);
    sim.pumpMainQueue();
    take(dp_input_state());
    std::this_thread::yield();
  }
  for (auto& t : workers) t.join();
  sim.pumpMainQueue();
  EXPECT_NE(take(dp_input_state()).find(R"("observer":{"confirmed":true,)"), std::string::npos);
  dp_stop_input_watch();
  sim.reset();
}

}  // namespace
