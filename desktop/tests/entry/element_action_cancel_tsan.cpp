#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "field_desktop.hpp"

namespace deskpilot::testing {
namespace {

// dp_cancel from another thread while the verified write waits inside the
// write of the value: the value went out, the answer is cancelled.
TEST(ElementActionCancel, CancelWhileBlockedInsideTheWrite) {
  FieldDesktop desktop;
  std::promise<void> blocked;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> fired{false};
  desktop.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "AXUIElementSetAttributeValue" && call.attribute == "AXValue" && !fired.exchange(true)) {
      blocked.set_value();
      released.wait();
    }
  });
  auto answer = std::async(std::launch::async, [] { return take(dp_element_action(valueWrite("new").c_str(), 21)); });
  blocked.get_future().wait();
  dp_cancel(21);
  release.set_value();
  EXPECT_EQ(answer.get(), R"({"outcome":"cancelled"})");
  desktop.sim.setCallHook(nullptr);
  auto writes = desktop.sim.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].value, platform::CFValue("new"));
  EXPECT_EQ(writes[0].result, platform::AXError::Success);
}

}  // namespace
}  // namespace deskpilot::testing
