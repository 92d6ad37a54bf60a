#pragma once

// The process-wide simulated desktop scripted for window actions: application
// 10 with window "w11" (bounds 100, 100, 400, 300) that can be moved,
// resized, raised and made main, behind window "w21" of the active
// application 20, one screen of 1440 x 900 with a 25-point menu bar, and
// observation "o" of both.

#include <gtest/gtest.h>

#include <string>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace deskpilot::testing {

struct WindowDesktop {
  platform::sim::Desktop& sim = platform::sim::shared();
  platform::sim::ElementId doc = 0;

  WindowDesktop() {
    sim.reset();
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000.0);
    sim.addScreen({{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}});
    sim.addApplication({.pid = 20, .localizedName = "Other", .active = true, .startTime = {{1700000000, 20}}});
    sim.addApplication({.pid = 10, .localizedName = "Editor", .startTime = {{1700000000, 10}}});
    sim.addWindow({.number = 21, .pid = 20, .bounds = {{0, 0}, {1440, 900}}, .title = "Big"});
    sim.addWindow({.number = 11, .pid = 10, .bounds = {{100, 100}, {400, 300}}, .title = "Doc"});
    doc = window(10, 11, {{100, 100}, {400, 300}}, "Doc");
    auto big = window(20, 21, {{0, 0}, {1440, 900}}, "Big");
    sim.setAttribute(sim.applicationElement(20), "AXFocusedWindow", sim.value(big));
    sim.setAttribute(sim.systemWideElement(), "AXFocusedApplication", sim.value(sim.applicationElement(20)));
    std::string observed = take(dp_observe(
        R"({"observationId":"o","scope":{"kind":"desktop"},"maxDepth":1,"maxElements":10,"maxStringCodeUnits":80,)"
        R"("treeBytes":20000})",
        1));
    EXPECT_NE(observed.find(R"("windowId":"w11")"), std::string::npos) << observed;
    sim.clearCalls();
  }
  ~WindowDesktop() {
    dp_release_observation("o");
    sim.reset();
  }

  platform::sim::ElementId window(pid_t pid, std::uint32_t number, platform::Rect frame, const char* title) {
    auto id = sim.addElement(pid);
    sim.setAttribute(id, "AXRole", "AXWindow");
    sim.setAttribute(id, "AXTitle", title);
    sim.setAttribute(id, "AXPosition", frame.origin, true);
    sim.setAttribute(id, "AXSize", frame.size, true);
    sim.setAttribute(id, "AXMinimized", false, true);
    sim.setAttribute(id, "AXMain", false, true);
    sim.setActions(id, {"AXRaise"});
    sim.setAttribute(sim.applicationElement(pid), "AXWindows", sim.values({id}));
    sim.linkWindow(id, number, 0.1);
    return id;
  }
};

}  // namespace deskpilot::testing
