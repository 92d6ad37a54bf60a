#include <gtest/gtest.h>

#include <cmath>

#include "reading/display_list.hpp"
#include "reading/window_list.hpp"
#include "scripted_desktop.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using testing::rect;
using testing::ScriptedDesktop;

TEST(WindowList, NormalWindowsAreLayerZeroWithNumberOwnerAndBounds) {
  ScriptedDesktop d;
  d.sim.addWindow({.number = 1, .pid = 10, .bounds = rect(0, 0, 100, 100), .title = "One"});
  d.sim.addWindow({.number = 2, .pid = 10, .bounds = rect(0, 0, 10, 10), .layer = 25});  // a panel above
  d.sim.addWindow({.number = 3, .pid = 11, .bounds = rect(5, 5, 50, 50), .onScreen = false});
  d.sim.addWindow({.number = 4, .pid = 12, .bounds = rect(0, 0, 10, 10), .desktopElement = true});
  d.sim.addWindowEntry({{"kCGWindowNumber", 5}, {"kCGWindowLayer", 0}, {"kCGWindowOwnerPID", 13}});  // no bounds
  d.sim.addWindow({.number = 6, .pid = 14, .bounds = rect(1, 2, 3, 4)});

  auto windows = onScreenWindows(d.sim, d.cursors);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].id, 1u);
  EXPECT_EQ(windows[0].title, "One");
  EXPECT_EQ(windows[1].id, 6u);
  EXPECT_FALSE(windows[1].title);
  EXPECT_EQ(windows[1].bounds, (Rect{1, 2, 3, 4}));

  // A cursor window disappears from every reading, whoever owns it.
  d.cursors.replace({6});
  EXPECT_EQ(onScreenWindows(d.sim, d.cursors).size(), 1u);
  EXPECT_FALSE(windowInfo(d.desk(), "w6", true));
  d.cursors.replace({});
  EXPECT_TRUE(windowInfo(d.desk(), "w6", true));
}

TEST(WindowList, WindowInfoFollowsTheRegistryAndTheOnScreenFlag) {
  ScriptedDesktop d;
  d.sim.addApplication({.pid = 11});
  d.sim.addWindow({.number = 3, .pid = 11, .bounds = rect(5, 5, 50, 50), .onScreen = false});
  auto ax = d.sim.addElement(11);
  auto withServerId = d.sim.addElement(11);
  std::string axOnly = d.registry->windowId(d.sim.reference(ax), 11, std::nullopt, 1);
  std::string matched = d.registry->windowId(d.sim.reference(withServerId), 11, "w3", 1);
  EXPECT_EQ(axOnly, "ax1");
  EXPECT_FALSE(windowInfo(d.desk(), axOnly, false));
  EXPECT_TRUE(windowInfo(d.desk(), matched, false));
  EXPECT_FALSE(windowInfo(d.desk(), matched, true));
  for (const char* bad : {"w", "w-3", "wx", "w99999999999", "w 3", "3"})
    EXPECT_FALSE(windowInfo(d.desk(), bad, false)) << bad;
}

TEST(WindowList, Near) {
  EXPECT_TRUE(near(Rect{0, 0, 100, 100}, Rect{1, -1, 101, 99}));
  EXPECT_FALSE(near(Rect{0, 0, 100, 100}, Rect{1.5, 0, 100, 100}));
  EXPECT_TRUE(near(Rect{100, 0, -10, 5}, Rect{90, 0, 10, 5}));
  EXPECT_FALSE(near(Rect{0, 0, std::nan(""), 1}, Rect{0, 0, std::nan(""), 1}));
}

TEST(Displays, LeaveOutMirrorsAndDisplaysWithoutAMode) {
  ScriptedDesktop d;
  EXPECT_EQ(support::json::write(displays(d.sim)).value(), "[]");
  d.sim.addDisplay({.id = 1, .bounds = rect(0, 0, 1440, 900), .pixelWidth = 2880});
  d.sim.addDisplay({.id = 2, .bounds = rect(0, 0, 1440, 900), .pixelWidth = 1440, .mirrors = 1});
  d.sim.addDisplay({.id = 3, .bounds = rect(1440, 0, 800, 600)});
  d.sim.addDisplay({.id = 4, .bounds = rect(-800, 0, 800, 600), .pixelWidth = 800});
  EXPECT_EQ(support::json::write(displays(d.sim)).value(),
            R"([{"displayId":"1","desktopRect":{"x":0,"y":0,"width":1440,"height":900},"pixelWidth":2880},)"
            R"({"displayId":"4","desktopRect":{"x":-800,"y":0,"width":800,"height":600},"pixelWidth":800}])");
}

}  // namespace
}  // namespace deskpilot
