#include "windows/activate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/envelope.hpp"
#include "scripted_desktop.hpp"

namespace deskpilot::testing {
namespace {

constexpr std::uint64_t kRequest = 9;
const std::string kOk = R"({"outcome":"ok"})";
const std::string kNotInFront =
    R"({"outcome":"failed","code":"activation_failed","message":"The window is not in front after activation"})";

// Application 10 has window "w11" behind window "w21" of the active
// application 20, which has accessibility focus. Both are in observation "o".
class ActivateTest : public ::testing::Test, public ScriptedDesktop {
 protected:
  void SetUp() override {
    sim.addApplication({.pid = 10});
    sim.addApplication({.pid = 20, .active = true});
    sim.addWindow({.number = 21, .pid = 20, .bounds = rect(0, 0, 1440, 900), .title = "Big"});
    sim.addWindow({.number = 11, .pid = 10, .bounds = rect(100, 100, 400, 300), .title = "Doc"});
    doc = axWindow(10, 11, rect(100, 100, 400, 300), "Doc");
    big = axWindow(20, 21, rect(0, 0, 1440, 900), "Big");
    sim.setAttribute(sim.applicationElement(10), "AXFrontmost", false, true);
    sim.setAttribute(sim.applicationElement(20), "AXFocusedWindow", sim.value(big));
    sim.setAttribute(sim.systemWideElement(), "AXFocusedApplication", sim.value(sim.applicationElement(20)));
    keep(doc, 10, "w11", "w11");
    keep(big, 20, "w21", "w21");
  }

  ElementId axWindow(pid_t pid, std::uint32_t number, platform::Rect frame, const std::string& title) {
    ElementId id = window(pid, frame, title);
    sim.setAttribute(id, "AXMinimized", false, true);
    sim.setAttribute(id, "AXMain", false, true);
    sim.setActions(id, {"AXRaise"});
    sim.linkWindow(id, number);
    return id;
  }

  // Adds the window to observation "o" under the id the registry gives it.
  void keep(ElementId window, pid_t pid, const std::string& expected, std::optional<std::string> serverId) {
    std::string id = registry->windowId(sim.reference(window), pid, serverId, 1);
    EXPECT_EQ(id, expected);
    registry->finish(1);
    Observation o = registry->observation("o").value_or(Observation{});
    o.windows[id] = sim.reference(window);
    o.pids[id] = pid;
    registry->keep("o", o);
  }

  std::string activate(const std::string& windowId) {
    return encodeText(deskpilot::activate(desk(), ActivateRequest{"o", windowId}, kRequest));
  }

  // "function pid attribute" of the NSRunningApplication calls.
  std::vector<std::string> applicationCalls() {
    std::vector<std::string> out;
    for (const auto& call : sim.calls()) {
      if (call.function.starts_with("NSRunningApplication")) {
        out.push_back(call.function + " " + std::to_string(call.pid) + " " + call.attribute);
      }
    }
    return out;
  }

  std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (const auto& w : sim.writes()) out.push_back(std::to_string(w.element) + " " + w.attribute);
    return out;
  }

  ElementId doc = 0;
  ElementId big = 0;
};

using Texts = std::vector<std::string>;

TEST_F(ActivateTest, AWindowThatComesToTheFront) {
  double start = sim.systemUptime();
  EXPECT_EQ(activate("w11"), kOk);
  EXPECT_EQ(sim.windowOrder(), (std::vector<std::uint32_t>{11, 21}));
  // One round of the activation steps, in order, each on a 1 s time-out.
  std::string app = std::to_string(sim.applicationElement(10));
  EXPECT_EQ(writes(),
            (Texts{std::to_string(doc) + " AXMinimized", std::to_string(doc) + " AXMain", app + " AXFrontmost"}));
  EXPECT_EQ(sim.writes()[0].value.boolean(), false);
  EXPECT_EQ(sim.writes()[1].value.boolean(), true);
  for (const auto& w : sim.writes()) EXPECT_EQ(w.timeout, 1.0);
  auto performed = sim.performedActions();
  ASSERT_EQ(performed.size(), 1u);
  EXPECT_EQ(performed[0].action, "AXRaise");
  EXPECT_EQ(performed[0].element, doc);
  EXPECT_EQ(applicationCalls(), (Texts{"NSRunningApplication.activateWithOptions: 10 0"}));
  EXPECT_EQ(sim.systemUptime(), start);

  // Already in front: the first pass answers again.
  sim.clearCalls();
  EXPECT_EQ(activate("w11"), kOk);
  EXPECT_EQ(applicationCalls().size(), 1u);

  // A hidden application is unhidden first.
  sim.setHidden(10, true);
  sim.clearCalls();
  EXPECT_EQ(activate("w11"), kOk);
  EXPECT_EQ(applicationCalls(),
            (Texts{"NSRunningApplication.unhide 10 ", "NSRunningApplication.activateWithOptions: 10 0"}));
}

TEST_F(ActivateTest, AWindowThatNeverComesToTheFrontFailsAfterTwoSeconds) {
  sim.setActivationRefused(10, true);
  double start = sim.systemUptime();
  EXPECT_EQ(activate("w11"), kNotInFront);
  double waited = sim.systemUptime() - start;
  EXPECT_GE(waited, 2.0);
  EXPECT_LT(waited, 2.06);
  // The steps are repeated every fifth pass of 50 ms: 40 or, as the clock's
  // sums round, 41 passes.
  EXPECT_GE(applicationCalls().size(), 8u);
  EXPECT_LE(applicationCalls().size(), 9u);
  EXPECT_EQ(sim.performedActions().size(), applicationCalls().size());
}

TEST_F(ActivateTest, AWindowKnownOnlyThroughAccessibility) {
  sim.addApplication({.pid = 30});
  ElementId tool = axWindow(30, 31, rect(200, 200, 300, 300), "Tool");
  keep(tool, 30, "ax3", std::nullopt);
  // The window server lists the window only now, behind the others; its
  // number was never tied to the "ax" id.
  sim.addWindow({.number = 31, .pid = 30, .bounds = rect(200, 200, 300, 300), .title = "Tool"});
  EXPECT_EQ(activate("ax3"), kOk);
  EXPECT_EQ(sim.windowOrder().front(), 31u);

  // In front of it, a window of another application.
  sim.clearCalls();
  sim.setActivationRefused(30, true);
  sim.activateApplication(20);
  EXPECT_TRUE(sim.activateWithOptions(20, 0));
  EXPECT_EQ(activate("ax3"), kNotInFront);
}

TEST_F(ActivateTest, WithoutTheWindowElementOnlyTheApplicationIsActivated) {
  // The observation has the window's owner but not its element, and the
  // registry does not know the id: the window-server test can still pass.
  registry->release("o");
  Observation o;
  o.pids["w12"] = 10;
  registry->keep("o", o);
  sim.addWindow({.number = 12, .pid = 10, .bounds = rect(100, 100, 400, 300), .title = "Doc"});
  sim.removeWindow(11);
  sim.setAttribute(sim.applicationElement(10), "AXFocusedWindow", sim.value(doc));
  EXPECT_EQ(activate("w12"), kOk);
  EXPECT_TRUE(sim.performedActions().empty());
  EXPECT_EQ(writes(), (Texts{std::to_string(sim.applicationElement(10)) + " AXFrontmost"}));

  // Known to the registry, the element is found there.
  registry->release("o");
  Observation withOwner;
  withOwner.pids["w11"] = 10;
  registry->keep("o", withOwner);
  EXPECT_EQ(activate("w11"), kNotInFront);  // window 11 is gone from the server
  ASSERT_FALSE(sim.performedActions().empty());
  EXPECT_EQ(sim.performedActions().back().element, doc);
}

TEST_F(ActivateTest, AnEndedProcessIsNotAskedAndFails) {
  registry->release("o");
  Observation o;
  o.pids["w41"] = 40;
  registry->keep("o", o);
  EXPECT_EQ(activate("w41"), kNotInFront);
  EXPECT_TRUE(applicationCalls().empty());
}

TEST_F(ActivateTest, AnEmptyWindowListNeverPasses) {
  sim.clearWindows();
  EXPECT_EQ(activate("w11"), kNotInFront);
}

TEST_F(ActivateTest, RefusalsAndCancellation) {
  const std::string notLive =
      R"({"outcome":"failed","code":"internal","message":"The window is not in a live observation"})";
  EXPECT_EQ(activate("w99"), notLive);
  EXPECT_EQ(encodeText(deskpilot::activate(desk(), ActivateRequest{"gone", "w11"}, kRequest)), notLive);
  // Listed among the windows but without an owner: not activated.
  Observation o = *registry->observation("o");
  o.pids.erase("w11");
  registry->keep("o", o);
  EXPECT_EQ(activate("w11"), notLive);

  registry->cancel(kRequest);
  EXPECT_EQ(activate("w21"), R"({"outcome":"cancelled"})");
  EXPECT_TRUE(applicationCalls().empty());
  EXPECT_TRUE(sim.writes().empty());
  registry->finish(kRequest);

  // Cancelled while it waits for a window that does not come forward: at
  // the next step that looks.
  ASSERT_TRUE(sim.activateWithOptions(10, 0));
  sim.setActivationRefused(20, true);
  int asked = 0;
  sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "NSRunningApplication.activateWithOptions:" && ++asked == 2) registry->cancel(kRequest);
  });
  EXPECT_EQ(activate("w21"), R"({"outcome":"cancelled"})");
  EXPECT_EQ(asked, 2);
  sim.setCallHook(nullptr);
  registry->finish(kRequest);

  sim.setAccessibilityTrusted(false);
  EXPECT_EQ(activate("w11"), R"({"outcome":"permission_missing","missing":["accessibility"]})");
}

}  // namespace
}  // namespace deskpilot::testing
