#include <gtest/gtest.h>

#include <map>

#include "observe_scenario.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::sim::CallRecord;
using support::json::Value;
using testing::ObserveScenario;
using testing::rect;
using testing::ScriptedDesktop;

std::string reason(const Value& result) {
  const Value* r = result.find("accessibility")->find("reason");
  return r ? r->as_string() : "";
}

Value observeDesktop(ScriptedDesktop& d, std::uint64_t id) {
  auto result = deskpilot::observe(d.desk(), ObserveScenario::request("desktop"), id);
  d.registry->finish(id);
  return result;
}

// Window-list reads of one application (its "AXWindows" count).
std::size_t windowListReads(const std::vector<CallRecord>& calls, pid_t pid) {
  std::size_t n = 0;
  for (const auto& c : calls) {
    if (c.pid == pid && c.function == "AXUIElementGetAttributeValueCount" && c.attribute == "AXWindows") ++n;
  }
  return n;
}

// Twelve applications whose windows answer every read in 0.1 s: each
// application's window read runs into its 0.35 s slice, and the applications
// together run into the 3.0 s desktop deadline.
TEST(ObserveBudget, DesktopDeadlineApplicationSliceAndCallTimeOut) {
  ScriptedDesktop d;
  constexpr int kApps = 12;
  for (int i = 0; i < kApps; ++i) {
    pid_t pid = 201 + i;
    d.sim.addApplication({.pid = pid, .bundleIdentifier = "com.example.slow" + std::to_string(i)});
    d.sim.addWindow({.number = static_cast<std::uint32_t>(300 + i),
                     .pid = pid,
                     .bounds = rect(i * 10.0, 0, 100, 100),
                     .title = "Slow"});
    std::vector<platform::sim::ElementId> windows;
    for (int w = 0; w < 6; ++w) {
      auto win = d.window(pid, rect(i * 10.0, w * 5.0, 100, 100), "Slow");
      d.sim.setDelay(win, 0.1);
      windows.push_back(win);
    }
    d.axWindows(pid, windows);
  }
  double start = d.sim.systemUptime();
  auto result = observeDesktop(d, 1);
  double end = d.sim.systemUptime();
  EXPECT_NEAR(end - start, 3.0, 1e-4);

  auto calls = d.sim.calls();
  std::map<pid_t, double> firstCall;
  for (const auto& c : calls) {
    if (c.function == "AXUIElementSetMessagingTimeout" || c.element == d.sim.systemWideElement()) continue;
    EXPECT_LE(c.timeout, 0.12 + 1e-6) << c.function << " " << c.attribute;
    firstCall.try_emplace(c.pid, c.uptime);
  }
  // The first eight applications take their whole slice, one after another.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(firstCall.contains(201 + i + 1));
    EXPECT_NEAR(firstCall[201 + i + 1] - firstCall[201 + i], 0.35, 1e-4) << i;
  }
  // Past the deadline the remaining applications are not asked at all.
  EXPECT_EQ(windowListReads(calls, 201 + kApps - 1), 0u);

  EXPECT_TRUE(result.find("truncated")->as_bool());
  EXPECT_NE(
      reason(result).find("The desktop accessibility read ran out of time; some windows or elements were omitted"),
      std::string::npos);
  EXPECT_EQ(support::json::write(*result.find("focus")).value(),
            R"({"status":"unavailable","reason":"The desktop read did not have time to check focus"})");
  EXPECT_EQ(result.find("windows")->as_array().size(), static_cast<std::size_t>(kApps));
}

TEST(ObserveBudget, FailedWindowListIsSkippedForTwoSecondsButATimeOutIsNot) {
  ObserveScenario d;  // 102 never answers in time
  d.sim.addApplication({.pid = 301, .bundleIdentifier = "com.example.broken"});
  d.sim.addWindow({.number = 71, .pid = 301, .bounds = rect(0, 800, 100, 100), .title = "Broken"});
  d.sim.setAttributeError(d.sim.applicationElement(301), "AXWindows", AXError::Failure);

  auto first = observeDesktop(d, 1);
  EXPECT_NE(reason(first).find("An app did not report AXWindows (pid 301, AX error -25200)"), std::string::npos);
  EXPECT_EQ(windowListReads(d.sim.calls(), 301), 1u);
  EXPECT_EQ(windowListReads(d.sim.calls(), 102), 1u);

  d.sim.clearCalls();
  d.sim.advanceClock(1.0);
  auto second = observeDesktop(d, 2);
  EXPECT_EQ(windowListReads(d.sim.calls(), 301), 0u);  // quarantined
  EXPECT_EQ(windowListReads(d.sim.calls(), 102), 1u);  // only ran out of time: asked again
  EXPECT_EQ(reason(second).find("pid 301"), std::string::npos);
  EXPECT_NE(reason(second).find("An app did not report its windows"), std::string::npos);

  d.sim.clearCalls();
  d.sim.advanceClock(2.0);
  observeDesktop(d, 3);
  EXPECT_EQ(windowListReads(d.sim.calls(), 301), 1u);
}

TEST(ObserveBudget, WithoutABudgetATimeOutAlsoQuarantines) {
  ObserveScenario d;
  auto result = deskpilot::observe(d.desk(), ObserveScenario::request("window", "w21"), 1);
  EXPECT_NE(reason(result).find("An app did not report AXWindows (pid 102, AX error -25204)"), std::string::npos);
  EXPECT_FALSE(d.registry->canReadWindows(102));
}

TEST(ObserveBudget, WindowListThatKeepsChangingIsGivenUp) {
  ObserveScenario d;
  auto notes = d.sim.applicationElement(101);
  int grown = 0;
  d.sim.setCallHook([&](const CallRecord& call) {
    if (call.element == notes && call.function == "AXUIElementCopyAttributeValues") {
      std::vector<platform::sim::ElementId> windows{d.notesWindow};
      for (int i = 0; i <= grown; ++i) windows.push_back(d.window(101, rect(0, 0, 10, 10), "New"));
      ++grown;
      d.axWindows(101, windows);
    }
  });
  auto result = observeDesktop(d, 1);
  EXPECT_EQ(grown, 2);  // read twice
  EXPECT_NE(reason(result).find("An app's window list changed while it was read (pid 101)"), std::string::npos);
  EXPECT_FALSE(d.registry->canReadWindows(101));
}

// A list of more than 1024 windows is read but not complete, so it never
// prunes identities; a complete list does.
TEST(ObserveBudget, OnlyACompleteWindowListPrunesIdentities) {
  for (int reported : {1025, 3}) {
    ScriptedDesktop d;
    d.sim.addApplication({.pid = 401, .bundleIdentifier = "com.example.many"});
    d.sim.addWindow({.number = 1, .pid = 401, .bounds = rect(0, 0, 100, 100), .title = "First"});
    auto first = d.window(401, rect(0, 0, 100, 100), "First");
    d.axWindows(401, {first});
    observeDesktop(d, 1);
    ASSERT_EQ(d.registry->windowRef("w1", 401), d.sim.reference(first));

    d.sim.clearWindows();
    std::vector<platform::sim::ElementId> others;
    for (int i = 0; i < reported; ++i) others.push_back(d.window(401, rect(i, 0, 10, 10), "Other"));
    d.axWindows(401, others);
    d.sim.clearCalls();
    observeDesktop(d, 2);
    EXPECT_EQ(d.registry->windowRef("w1", 401).has_value(), reported > 1024) << reported;
    std::size_t attributeReads = 0;
    for (const auto& c : d.sim.calls()) {
      if (c.attribute == "AXPosition,AXSize,AXTitle,AXMinimized") ++attributeReads;
    }
    EXPECT_EQ(attributeReads, std::min<std::size_t>(64, static_cast<std::size_t>(reported)));
  }
}

}  // namespace
}  // namespace deskpilot
