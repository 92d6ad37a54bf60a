#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace {

using deskpilot::testing::take;

// dp_cancel from another thread while the observation waits inside a
// platform call ends it as cancelled; finishing the request forgets the
// cancellation, so the id can be used again.
TEST(ObserveCancel, CancelWhileBlockedInsideAPlatformCall) {
  platform::sim::Desktop& sim = platform::sim::shared();
  sim.reset();
  sim.setAccessibilityTrusted(true);
  sim.addApplication({.pid = 90, .bundleIdentifier = "com.example.one"});
  sim.addWindow({.number = 3, .pid = 90, .bounds = {{0, 0}, {200, 100}}, .title = "One"});
  auto window = sim.addElement(90);
  sim.setAttribute(window, "AXRole", "AXWindow");
  sim.setAttribute(window, "AXPosition", platform::Point{0, 0});
  sim.setAttribute(window, "AXSize", platform::Size{200, 100});
  sim.setAttribute(window, "AXTitle", "One");
  sim.setAttribute(sim.applicationElement(90), "AXWindows", sim.values({window}));

  std::promise<void> blocked;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> fired{false};
  sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "AXUIElementGetAttributeValueCount" && !fired.exchange(true)) {
      blocked.set_value();
      released.wait();
    }
  });

  const char* request =
      R"({"observationId":"c","scope":{"kind":"desktop"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":80,"treeBytes":20000})";
  std::string answer;
  std::thread worker([&] { answer = take(dp_observe(request, 77)); });
  blocked.get_future().wait();
  dp_cancel(77);
  release.set_value();
  worker.join();
  sim.setCallHook(nullptr);
  EXPECT_EQ(answer, R"({"outcome":"cancelled"})");

  EXPECT_NE(take(dp_observe(request, 77)).find(R"("outcome":"ok")"), std::string::npos);
  sim.reset();
}

}  // namespace
