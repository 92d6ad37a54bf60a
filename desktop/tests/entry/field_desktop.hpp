#pragma once

// The process-wide simulated desktop with one application (pid 60) whose
// window "Form" (window 4) holds a focused text field with the value "old",
// observed as "f": the field is element 0 of the observation.

#include <gtest/gtest.h>

#include <string>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace deskpilot::testing {

struct FieldDesktop {
  platform::sim::Desktop& sim = platform::sim::shared();
  platform::sim::ElementId field = 0;

  FieldDesktop() {
    sim.reset();
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000.0);
    sim.addApplication({.pid = 60, .localizedName = "Forms", .active = true});
    sim.addWindow({.number = 4, .pid = 60, .bounds = {{0, 0}, {300, 200}}, .title = "Form"});
    auto window = sim.addElement(60);
    sim.setAttribute(window, "AXRole", "AXWindow");
    sim.setAttribute(window, "AXTitle", "Form");
    sim.setAttribute(window, "AXPosition", platform::Point{0, 0});
    sim.setAttribute(window, "AXSize", platform::Size{300, 200});
    field = sim.addElement(60);
    sim.setAttribute(field, "AXRole", "AXTextField");
    sim.setAttribute(field, "AXValue", "old", true);
    sim.setAttribute(field, "AXFocused", true, true);
    sim.setAttribute(field, "AXParent", sim.value(window));
    sim.setAttribute(window, "AXChildren", sim.values({field}));
    sim.setAttribute(sim.applicationElement(60), "AXWindows", sim.values({window}));
    std::string observed = take(dp_observe(
        R"({"observationId":"f","scope":{"kind":"desktop"},"maxDepth":2,"maxElements":10,"maxStringCodeUnits":80,)"
        R"("treeBytes":20000})",
        1));
    EXPECT_NE(observed.find(R"("elements":[{"facts":{"role":"AXTextField")"), std::string::npos) << observed;
    sim.clearCalls();
  }
  ~FieldDesktop() {
    dp_release_observation("f");
    sim.reset();
  }
};

// Writes `value` into the observed field.
inline std::string valueWrite(const std::string& value) {
  return R"({"observationId":"f","index":0,"kind":"ax_attribute","name":"AXValue","string":")" + value + R"("})";
}

}  // namespace deskpilot::testing
