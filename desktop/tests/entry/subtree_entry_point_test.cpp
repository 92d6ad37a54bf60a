#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace deskpilot::testing {
namespace {

using platform::sim::ElementId;

constexpr std::uint64_t kRequest = 9;

// The process-wide desktop with application 80 and its window "Loop"
// (window 8), which holds the group "Panel"; under Panel the group "A" and
// the button "B", under A the text "A1". Observed as "c" one level deep:
// Panel is element 0 of the observation.
struct LoopDesktop {
  platform::sim::Desktop& sim = platform::sim::shared();
  ElementId panel = 0, a = 0, b = 0, a1 = 0;

  LoopDesktop() {
    sim.reset();
    dp_set_cursor_windows("[]");
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000.0);
    sim.addApplication({.pid = 80, .localizedName = "Loops", .active = true});
    sim.addWindow({.number = 8, .pid = 80, .bounds = {{0, 0}, {300, 200}}, .title = "Loop"});
    ElementId window = sim.addElement(80);
    sim.setAttribute(window, "AXRole", "AXWindow");
    sim.setAttribute(window, "AXTitle", "Loop");
    sim.setAttribute(window, "AXPosition", platform::Point{0, 0});
    sim.setAttribute(window, "AXSize", platform::Size{300, 200});
    panel = titled("AXGroup", "Panel");
    a = titled("AXGroup", "A");
    b = titled("AXButton", "B");
    a1 = titled("AXStaticText", "A1");
    sim.setAttribute(window, "AXChildren", sim.values({panel}));
    sim.setAttribute(panel, "AXChildren", sim.values({a, b}));
    sim.setAttribute(a, "AXChildren", sim.values({a1}));
    sim.setAttribute(sim.applicationElement(80), "AXWindows", sim.values({window}));
    std::string observed = take(dp_observe(
        R"({"observationId":"c","scope":{"kind":"desktop"},"maxDepth":1,"maxElements":10,"maxStringCodeUnits":80,)"
        R"("treeBytes":20000})",
        1));
    EXPECT_NE(observed.find(R"("name":"Panel")"), std::string::npos) << observed;
  }
  ~LoopDesktop() {
    dp_release_observation("c");
    sim.reset();
  }

  ElementId titled(const char* role, const char* title) {
    ElementId id = sim.addElement(80);
    sim.setAttribute(id, "AXRole", role);
    sim.setAttribute(id, "AXTitle", title);
    return id;
  }

  // Panel's subtree with both limits at 2^62. A walk that reads far more
  // child lists than the tree has elements is cancelled, so that a walk
  // that does not stop ends the test instead of the machine's memory.
  std::string walk() {
    std::size_t childReads = 0;
    sim.setCallHook([&](const platform::sim::CallRecord& call) {
      if (call.attribute == "AXChildren" && ++childReads == 1000) dp_cancel(kRequest);
    });
    std::string text = take(dp_subtree(R"({"observationId":"c","index":0,"maxElements":4611686018427387904,)"
                                       R"("maxDepth":4611686018427387904,"maxStringCodeUnits":80})",
                                       kRequest));
    sim.setCallHook(nullptr);
    return text;
  }
};

// Panel's subtree as the walk reports it: A and B, then A1, nothing left out.
const std::string kPanelSubtree =
    R"({"outcome":"ok","present":true,"bounds":null,"elements":[)"
    R"({"facts":{"role":"AXGroup","subrole":null,"parentRole":"AXGroup","actions":[],"checkValue":null,)"
    R"("disclosing":null,"selected":null,"settable":{"value":false,"focused":false,"selected":false,)"
    R"("disclosing":false}},"name":"A","value":null,"enabled":null,"focused":null,"bounds":null,"observed":null},)"
    R"({"facts":{"role":"AXButton","subrole":null,"parentRole":"AXGroup","actions":[],"checkValue":null,)"
    R"("disclosing":null,"selected":null,"settable":{"value":false,"focused":false,"selected":false,)"
    R"("disclosing":false}},"name":"B","value":null,"enabled":null,"focused":null,"bounds":null,"observed":null},)"
    R"({"facts":{"role":"AXStaticText","subrole":null,"parentRole":"AXGroup","actions":[],"checkValue":null,)"
    R"("disclosing":null,"selected":null,"settable":{"value":false,"focused":false,"selected":false,)"
    R"("disclosing":false}},"name":"A1","value":null,"enabled":null,"focused":null,"bounds":null,)"
    R"("observed":null}],"limited":false})";

// Trees whose child lists lead back to elements met before: each element is
// described once and its children read once, so the walk ends with the
// elements that exist whatever the limits allow, and reports the same tree
// as without the back references.
TEST(SubtreeEntryPoint, EveryElementIsWalkedOnceWhateverTheLimits) {
  struct Case {
    const char* what;
    void (*script)(LoopDesktop&);
  };
  const Case cases[] = {
      {"a tree without back references", [](LoopDesktop&) {}},
      {"an element among its own children",
       [](LoopDesktop& d) {
         d.sim.setAttribute(d.a, "AXChildren", d.sim.values({d.a1, d.a}));
       }},
      {"an element listing the root and its own parent",
       [](LoopDesktop& d) {
         d.sim.setAttribute(d.a1, "AXChildren", d.sim.values({d.panel, d.a, d.a}));
       }},
      {"two elements that list each other",
       [](LoopDesktop& d) {
         d.sim.setAttribute(d.a, "AXChildren", d.sim.values({d.a1, d.b}));
         d.sim.setAttribute(d.b, "AXChildren", d.sim.values({d.a, d.a}));
       }},
  };
  for (const auto& c : cases) {
    LoopDesktop desktop;
    c.script(desktop);
    EXPECT_EQ(desktop.walk(), kPanelSubtree) << c.what;
  }
}

}  // namespace
}  // namespace deskpilot::testing
