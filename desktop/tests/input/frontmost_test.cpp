#include <gtest/gtest.h>

#include "input/frontmost.hpp"
#include "scripted_desktop.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using testing::rect;
using testing::ScriptedDesktop;

std::string front(ScriptedDesktop& d) { return support::json::write(frontmost(d.desk())).value(); }

TEST(Frontmost, TheFirstNormalWindowUnderItsPublicId) {
  ScriptedDesktop d;
  const char* none = R"({"pid":null,"windowId":null})";
  EXPECT_EQ(front(d), none);
  // Desktop elements, the menu bar and panels above are no normal windows.
  d.sim.addWindow({.number = 1, .pid = 10, .bounds = rect(0, 0, 10, 10), .desktopElement = true});
  d.sim.addWindow({.number = 2, .pid = 11, .bounds = rect(0, 0, 1440, 24), .layer = 24});
  d.sim.addWindow({.number = 3, .pid = 12, .bounds = rect(0, 0, 50, 50), .layer = 3});
  d.sim.addWindow({.number = 4, .pid = 13, .bounds = rect(0, 0, 50, 50), .onScreen = false});
  EXPECT_EQ(front(d), none);

  d.sim.addWindow({.number = 1234, .pid = 14, .bounds = rect(5, 5, 30, 30)});
  d.sim.addWindow({.number = 77, .pid = 15, .bounds = rect(0, 0, 800, 600)});
  EXPECT_EQ(front(d), R"({"pid":14,"windowId":"w1234"})");
  // The agent's cursor window is skipped.
  d.cursors.replace({1234});
  EXPECT_EQ(front(d), R"({"pid":15,"windowId":"w77"})");
  // A window an observation knows under an alias is reported by it.
  d.sim.addApplication({.pid = 15});
  auto ax = d.sim.addElement(15);
  EXPECT_EQ(d.registry->windowId(d.sim.reference(ax), 15, std::nullopt, 1), "ax1");
  EXPECT_EQ(d.registry->windowId(d.sim.reference(ax), 15, "w77", 1), "ax1");
  EXPECT_EQ(front(d), R"({"pid":15,"windowId":"ax1"})");
  // No accessibility is read.
  for (const auto& call : d.sim.calls()) EXPECT_EQ(call.function, "CGWindowListCopyWindowInfo");
}

}  // namespace
}  // namespace deskpilot
