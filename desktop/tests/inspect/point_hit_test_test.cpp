#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "inspect/point_hit_test.hpp"
#include "live_check_scene.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::sim::ElementId;
using platform::sim::ScriptedWindow;
using testing::InspectScene;
using testing::rect;
using testing::ScriptedDesktop;

std::string text(const Chain& c) { return encodeText(support::json::Array{hitFound(c)}); }

// A line of `n` nested elements of pid 40 under its application element,
// outermost first.
std::vector<ElementId> nested(ScriptedDesktop& d, int n) {
  d.sim.addApplication({.pid = 40});
  std::vector<ElementId> line{d.sim.applicationElement(40)};
  for (int i = 0; i < n; ++i) {
    ElementId e = d.element(40, "AXGroup");
    d.children(line.back(), {e});
    line.push_back(e);
  }
  return line;
}

TEST(Chain, IndexesOfTheHitElementAndItsAncestors) {
  struct Case {
    const char* what;
    int depth;                                  // elements under the application
    std::vector<std::pair<int, int>> observed;  // (position in the line from the top, index in refs)
    std::function<void(ScriptedDesktop&, const std::vector<ElementId>&)> script;
    const char* chain;
  };
  const Case cases[] = {
      {"observed element in an observed parent in an unobserved grandparent",
       3,
       {{3, 7}, {2, 3}},
       nullptr,
       R"([{"status":"ok","chain":[7,3,null,null]}])"},
      {"nothing observed", 1, {}, nullptr, R"([{"status":"ok","chain":[null,null]}])"},
      {"deeper than the chain goes", 70, {{70, 0}, {7, 1}}, nullptr, nullptr},
      {"a parent that cannot be read ends the chain",
       3,
       {{3, 7}, {2, 3}},
       [](ScriptedDesktop& d, const std::vector<ElementId>& line) {
         d.sim.setAttributeError(line[2], "AXParent", AXError::CannotComplete);
       },
       R"([{"status":"ok","chain":[7,3]}])"},
      {"a parent that is no element ends the chain",
       3,
       {{3, 7}},
       [](ScriptedDesktop& d, const std::vector<ElementId>& line) { d.sim.setAttribute(line[3], "AXParent", 5); },
       R"([{"status":"ok","chain":[7]}])"},
  };
  for (const auto& c : cases) {
    auto d = std::make_unique<ScriptedDesktop>();
    auto line = nested(*d, c.depth);
    if (c.script) c.script(*d, line);
    std::vector<platform::Element> refs(8);
    for (int i = 0; i < 8; ++i) refs[static_cast<std::size_t>(i)] = d->sim.reference(d->element(41, "AXStaticText"));
    for (auto [position, index] : c.observed) {
      refs[static_cast<std::size_t>(index)] = d->sim.reference(line[static_cast<std::size_t>(position)]);
    }
    Chain found = chain(d->sim, d->sim.reference(line.back()), refs);
    if (c.chain) {
      EXPECT_EQ(text(found), c.chain) << c.what;
    } else {
      // Exactly 64 entries: the hit element first, its 63 nearest ancestors.
      // The element at position 7 is the 64th: the last one read.
      ASSERT_EQ(found.size(), kMaxChainEntries) << c.what;
      EXPECT_EQ(found.front(), 0u);
      EXPECT_EQ(found[62], std::nullopt);
      EXPECT_EQ(found[63], 1u);
    }
  }
}

TEST(WindowAt, TheFrontmostOrdinaryWindowUnlessAWindowOfTheHitProcessLiesInFront) {
  struct Case {
    const char* what;
    std::vector<PointerWindow> windows;
    std::optional<pid_t> hitPid;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"layer 25 window of the hit process before A", {{5, 25, 7}, {1, 0, 8}}, 7, 5},
      {"layer 25 window of another process before A", {{5, 25, 9}, {1, 0, 8}}, 7, 1},
      {"no hit process", {{5, 25, 7}, {1, 0, 8}}, std::nullopt, 1},
      {"the first matching window wins", {{5, 25, 9}, {6, 3, 7}, {4, 25, 7}, {1, 0, 8}}, 7, 6},
      {"an owner that is not known", {{5, 25, std::nullopt}, {1, 0, 8}}, 7, 1},
      {"no ordinary window, a matching one", {{5, 25, 7}}, 7, 5},
      {"no ordinary window and no match", {{5, 25, 9}}, 7, std::nullopt},
      {"nothing at the point", {}, 7, std::nullopt},
      {"windows behind the ordinary one do not count", {{1, 0, 8}, {5, 25, 7}}, 7, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(windowAt(c.windows, c.hitPid), c.expected) << c.what;
}

class PointHitTestTest : public ::testing::Test {
 protected:
  InspectScene d;

  std::string test(double x, double y, const std::optional<std::string>& windowId = std::nullopt) {
    AXReader reader(d.sim, d.sim);
    platform::Element systemWide = d.sim.createSystemWide();
    PointHit p = pointHitTest(d.desk(), reader, d.observation, systemWide, {x, y}, windowId);
    return encodeText(
        support::json::Object{{"hit", p.hit},
                              {"hitWindowId", p.hitWindowId ? support::json::Value(*p.hitWindowId) : nullptr},
                              {"windowAtPoint", p.windowAtPoint ? support::json::Value(*p.windowAtPoint) : nullptr}});
  }
};

TEST_F(PointHitTestTest, AHitOnAnObservedControl) {
  EXPECT_EQ(test(130, 160), R"({"hit":{"status":"ok","chain":[1,0,null]},"hitWindowId":"w11","windowAtPoint":"w11"})");
  EXPECT_EQ(test(650, 60, "w21"),
            R"({"hit":{"status":"ok","chain":[4,3,null]},"hitWindowId":"w21","windowAtPoint":"w21"})");
  // An element whose window the observation did not record.
  d.sim.setAttribute(d.field, "AXWindow", d.sim.value(d.element(501, "AXWindow")));
  EXPECT_EQ(test(130, 160), R"({"hit":{"status":"ok","chain":[1,0,null]},"hitWindowId":null,"windowAtPoint":"w11"})");
}

TEST_F(PointHitTestTest, ThisProcessesWindowsInFrontBlockTheSystemHitTest) {
  pid_t own = getpid();
  const std::string unavailable = R"({"hit":{"status":"unavailable"},"hitWindowId":null,"windowAtPoint":null})";
  ScriptedWindow draft{.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300)};
  ScriptedWindow ownWindow{.number = 70, .pid = own, .bounds = rect(100, 100, 100, 100)};
  ScriptedWindow ownPanel{.number = 71, .pid = own, .bounds = rect(100, 100, 100, 100), .layer = 25};
  d.windowList({ownWindow, draft});
  EXPECT_EQ(test(130, 160), unavailable);
  d.windowList({ownPanel, draft});
  EXPECT_EQ(test(130, 160), unavailable);
  // Behind the first ordinary window it does not matter.
  d.windowList({draft, ownWindow});
  EXPECT_EQ(test(130, 160), R"({"hit":{"status":"ok","chain":[1,0,null]},"hitWindowId":"w11","windowAtPoint":"w11"})");
  // Nor does an empty list at the point.
  EXPECT_EQ(test(30, 30), R"({"hit":{"status":"none"},"hitWindowId":null,"windowAtPoint":null})");
}

TEST_F(PointHitTestTest, NothingFoundStillReportsTheWindowAtThePoint) {
  d.sim.addWindow({.number = 71, .pid = 502, .bounds = rect(0, 450, 90, 90)});
  EXPECT_EQ(test(10, 460), R"({"hit":{"status":"none"},"hitWindowId":null,"windowAtPoint":"w71"})");
  d.sim.addElementAt(rect(0, 450, 90, 90), 0);  // found, without an element
  EXPECT_EQ(test(10, 460), R"({"hit":{"status":"none"},"hitWindowId":null,"windowAtPoint":"w71"})");
  d.sim.setElementError(d.sim.systemWideElement(), AXError::CannotComplete);
  EXPECT_EQ(test(10, 460), R"({"hit":{"status":"unavailable"},"hitWindowId":null,"windowAtPoint":"w71"})");
}

TEST_F(PointHitTestTest, AWindowOfTheHitProcessInAnotherLayerIsTheWindowAtThePoint) {
  ScriptedWindow draft{.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300)};
  d.windowList({{.number = 15, .pid = 501, .bounds = rect(110, 140, 300, 50), .layer = 25}, draft});
  EXPECT_EQ(test(130, 160), R"({"hit":{"status":"ok","chain":[1,0,null]},"hitWindowId":"w11","windowAtPoint":"w15"})");
  d.windowList({{.number = 16, .pid = 502, .bounds = rect(110, 140, 300, 50), .layer = 25}, draft});
  EXPECT_EQ(test(130, 160), R"({"hit":{"status":"ok","chain":[1,0,null]},"hitWindowId":"w11","windowAtPoint":"w11"})");
}

TEST_F(PointHitTestTest, TheWindowAtThePointGoesByTheRegistrysIds) {
  d.registry->windowId(d.sim.reference(d.draft), 501, std::nullopt, 9);
  d.registry->windowId(d.sim.reference(d.draft), 501, std::string("w11"), 9);
  // The hit window keeps the observation's spelling.
  EXPECT_EQ(test(130, 210), R"({"hit":{"status":"ok","chain":[2,0,null]},"hitWindowId":"w11","windowAtPoint":"ax1"})");
  EXPECT_EQ(test(130, 210, "w11"),
            R"({"hit":{"status":"ok","chain":[2,0,null]},"hitWindowId":"w11","windowAtPoint":"w11"})");
  // A window has no "AXWindow" of its own and is no menu.
  EXPECT_EQ(test(130, 350), R"({"hit":{"status":"ok","chain":[0,null]},"hitWindowId":null,"windowAtPoint":"ax1"})");
}

// A menu has no window of its own: an open menu of the foreground
// application counts as the foreground window's when the observation
// records that window for the menu's process.
TEST_F(PointHitTestTest, AHitInAnOpenMenuBelongsToTheForegroundWindow) {
  ElementId menu = d.element(502, "AXMenu");
  ElementId item = d.element(502, "AXMenuItem", {{"AXTitle", "Copy"}});
  d.children(menu, {item});
  d.sim.setAttribute(menu, "AXParent", d.sim.value(d.frontApp));
  // The menu hangs below the window, in a window of the menu layer.
  d.sim.addElementAt(rect(650, 310, 100, 20), item);
  d.sim.addWindow({.number = 80, .pid = 502, .bounds = rect(650, 310, 100, 20), .layer = 101});
  d.observation.refs.push_back(d.sim.reference(menu));  // index 5
  const std::string inMenu =
      R"({"hit":{"status":"ok","chain":[null,5,null]},"hitWindowId":"w21","windowAtPoint":"w80"})";
  EXPECT_EQ(test(660, 315), inMenu);
  EXPECT_EQ(test(660, 315, "w21"), inMenu);
  // The item itself recorded: its own role counts.
  d.observation.refs.back() = d.sim.reference(item);
  EXPECT_EQ(test(660, 315),
            R"({"hit":{"status":"ok","chain":[5,null,null]},"hitWindowId":"w21","windowAtPoint":"w80"})");
  // The foreground window under the request's alias for it.
  d.registry->windowId(d.sim.reference(d.front), 502, std::nullopt, 9);
  d.registry->windowId(d.sim.reference(d.front), 502, std::string("w21"), 9);
  d.observation.pids["ax1"] = 502;
  EXPECT_EQ(test(660, 315, "ax1"),
            R"({"hit":{"status":"ok","chain":[5,null,null]},"hitWindowId":"ax1","windowAtPoint":"w80"})");
  // Not when the observation has no pid for that window, or another one.
  d.observation.pids.erase("ax1");
  d.observation.pids["w21"] = 501;
  const std::string noWindow =
      R"({"hit":{"status":"ok","chain":[5,null,null]},"hitWindowId":null,"windowAtPoint":"w80"})";
  EXPECT_EQ(test(660, 315), noWindow);
  d.observation.pids.erase("w21");
  EXPECT_EQ(test(660, 315), noWindow);
  // Nor for a control that is no menu.
  d.observation.pids["w21"] = 502;
  d.sim.setAttribute(item, "AXRole", "AXButton");
  EXPECT_EQ(test(660, 315), noWindow);
}

}  // namespace
}  // namespace deskpilot
