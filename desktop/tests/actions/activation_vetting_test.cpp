#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "actions/activation_vetting.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "input/pointer_windows.hpp"
#include "menu_scene.hpp"

namespace deskpilot {
namespace {

using Chords = std::optional<std::vector<ReservedChord>>;
using platform::sim::ElementId;
using testing::MenuScene;

const std::string kOk = R"({"outcome":"ok"})";
const std::string kDenied =
    R"({"outcome":"policy_denied","message":"Deskpilot refuses Apple menu actions and menu shortcuts that quit, force quit, lock, log out, restart or shut down."})";
const std::string kUnchecked =
    R"({"outcome":"failed","code":"backend_unavailable","message":"Menu state could not be checked. Observe again before retrying."})";
const std::string kNeedsPoint =
    R"({"outcome":"failed","code":"internal","message":"A pointer activation needs a point"})";

class ActivationVettingTest : public ::testing::Test {
 protected:
  MenuScene d;

  void SetUp() override {
    // The window's button, the text field below it, and the Apple menu's
    // first item where the menu would open.
    d.sim.addElementAt({{20, 20}, {180, 20}}, d.about);
    d.sim.addElementAt({{10, 140}, {80, 24}}, d.button);
    d.sim.addElementAt({{10, 180}, {200, 24}}, d.field);
    focus(d.field);
  }

  // System-wide focus on this element of the application.
  void focus(ElementId element) {
    ElementId system = d.sim.systemWideElement();
    d.sim.setAttribute(system, "AXFocusedApplication", d.sim.value(d.app));
    d.sim.setAttribute(system, "AXFocusedUIElement", d.sim.value(element));
    d.sim.setAttribute(d.app, "AXFocusedUIElement", d.sim.value(element));
  }

  std::string vet(const std::string& event, Chords chords = std::vector<ReservedChord>{}, std::uint64_t id = 1) {
    auto record = decode<InputEvent>(event);
    EXPECT_TRUE(record) << event;
    if (!record) return "";
    auto policy = d.policy(std::move(chords), id);
    return encodeText(checkActivation(d.desk(), policy, *record));
  }

  int callsTo(const std::string& function) {
    int n = 0;
    for (const auto& call : d.sim.calls()) n += call.function == function;
    return n;
  }
};

TEST_F(ActivationVettingTest, PointerPressOnARefusedMenuItem) {
  EXPECT_EQ(vet(R"({"type":"mouse","event":"down","x":30,"y":25})"), kDenied);
  EXPECT_EQ(vet(R"({"type":"mouse","event":"up","x":30,"y":25})"), kDenied);
  EXPECT_EQ(vet(R"({"type":"mouse","event":"moved","x":30,"y":25})"), kOk);
  EXPECT_EQ(vet(R"({"type":"mouse","event":"down","x":20,"y":150})"), kOk);  // the button
  // A refused press is only judged: nothing is performed or posted.
  EXPECT_TRUE(d.sim.performedActions().empty());
  EXPECT_TRUE(d.sim.events().posted().empty());
  for (const auto& call : d.sim.calls()) {
    if (call.function == "AXUIElementCopyElementAtPosition") {
      EXPECT_EQ(call.element, d.sim.systemWideElement());
    }
  }
}

TEST_F(ActivationVettingTest, PointerPressWithoutAPoint) {
  d.registry->cancel(4);
  EXPECT_EQ(vet(R"({"type":"mouse","event":"down","x":30})", std::vector<ReservedChord>{}, 4), kNeedsPoint);
  EXPECT_EQ(vet(R"({"type":"mouse","event":"up","y":30})"), kNeedsPoint);
}

TEST_F(ActivationVettingTest, PointerPressWhereTheHitTestFindsNothing) {
  // Over the desktop: nothing is hit and no window is there to press.
  EXPECT_EQ(vet(R"({"type":"mouse","event":"down","x":900,"y":900})"), kUnchecked);

  // This process's own window in front of the point: the system-wide hit
  // test would find the agent's own window, so it is not made.
  d.sim.clearWindows();
  d.sim.addWindow({.number = 90, .pid = getpid(), .bounds = {{0, 0}, {300, 300}}, .layer = 3});
  d.sim.addWindow({.number = 7, .pid = testing::kMenuPid, .bounds = {{0, 100}, {400, 300}}});
  d.sim.clearCalls();
  EXPECT_EQ(vet(R"({"type":"mouse","event":"down","x":20,"y":150})"), kUnchecked);
  EXPECT_EQ(callsTo("AXUIElementCopyElementAtPosition"), 0);

  // Aimed at this very process: never hit-tested.
  std::string own = R"({"type":"mouse","event":"down","x":20,"y":150,"pid":)" + std::to_string(getpid()) + "}";
  EXPECT_EQ(vet(own), kUnchecked);
  EXPECT_EQ(callsTo("AXUIElementCopyElementAtPosition"), 0);
}

// The hit test of the application finds nothing, but the point is a clear
// surface of its background window, as posting would judge it.
TEST_F(ActivationVettingTest, PointerPressOnABackgroundWindowSurface) {
  const std::string background = R"({"type":"mouse","event":"down","pid":50,"windowNumber":7,"windowOnly":true,)";
  EXPECT_EQ(vet(background + R"("x":300,"y":350})"), kOk);
  EXPECT_EQ(vet(background + R"("x":300,"y":110})"), kUnchecked);  // the title bar
  EXPECT_EQ(vet(R"({"type":"mouse","event":"down","pid":50,"windowNumber":7,"x":300,"y":350})"), kUnchecked);
  // Hit through the application's element.
  EXPECT_EQ(vet(background + R"("x":30,"y":25})"), kDenied);
  EXPECT_EQ(d.sim.calls().back().function, "AXUIElementCopyMultipleAttributeValues");
}

TEST_F(ActivationVettingTest, WhichKeysAndTextsAreVetted) {
  // The application menu is open with its quit item highlighted.
  d.sim.setAttribute(d.bar, "AXSelectedChildren", d.sim.values({d.appItem}));
  d.openMenu(d.appMenu, {d.quit});
  const std::pair<const char*, const std::string*> cases[] = {
      {R"({"type":"key","keyCode":36,"down":true})", &kDenied},
      {R"({"type":"key","keyCode":49,"down":true,"modifier":false})", &kDenied},
      {R"({"type":"key","keyCode":76,"down":true})", &kDenied},
      {R"({"type":"key","keyCode":36,"down":false})", &kOk},
      {R"({"type":"key","keyCode":36})", &kOk},
      {R"({"type":"key","keyCode":36,"down":true,"modifier":true})", &kOk},
      {R"({"type":"key","keyCode":53,"down":true})", &kOk},
      {R"({"type":"text","text":"a\nb"})", &kDenied},
      {R"({"type":"text","text":"\u0003"})", &kDenied},
      {R"({"type":"scroll","dy":3})", &kOk},
  };
  for (const auto& [event, expected] : cases) EXPECT_EQ(vet(event), *expected) << event;

  // Text without a vetted character reads no menu.
  d.sim.clearCalls();
  EXPECT_EQ(vet(R"({"type":"text","text":"quit"})"), kOk);
  EXPECT_EQ(callsTo("AXUIElementCopyMultipleAttributeValues"), 0);
  EXPECT_EQ(callsTo("AXUIElementGetAttributeValueCount"), 0);
}

TEST_F(ActivationVettingTest, ReturnAndTextAgainstOpenMenus) {
  // Nothing open, focus in a text field.
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kOk);
  EXPECT_EQ(vet(R"({"type":"text","text":"a b"})"), kOk);

  // The File menu is open with "Open" highlighted: Return may choose it,
  // typed text may not reach any open menu.
  d.openMenu(d.fileMenu, {d.open});
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kOk);
  EXPECT_EQ(vet(R"({"type":"text","text":"a b"})"), kDenied);
  // A reserved shortcut on the highlighted item.
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})", std::vector<ReservedChord>{{"meta", 31, "o"}}), kDenied);

  // An open menu that highlights nothing.
  d.openMenu(d.fileMenu, {});
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kUnchecked);
}

TEST_F(ActivationVettingTest, OpenSubmenusAndTheFocusedMenuItem) {
  const Chords mailChord = std::vector<ReservedChord>{{"meta", 46, "m"}};
  d.sim.setAttribute(d.mail, "AXMenuItemCmdChar", "M");
  d.openMenu(d.fileMenu, {d.share});
  d.openMenu(d.shareMenu, {d.mail});
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})", mailChord), kDenied);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kOk);

  // Focus on a menu item: the menus above it count as open, and the item
  // stands for the highlighted one of a menu that reports none.
  d.openMenu(d.shareMenu, {});
  focus(d.mail);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})", mailChord), kDenied);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kOk);
  focus(d.quit);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kDenied);
}

TEST_F(ActivationVettingTest, TheReceivingApplicationMustBeKnown) {
  // Named by pid: it must still be the process the agent saw.
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true,"pid":50})"), kUnchecked);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true,"pid":50,"processStartedAt":1700000000})"), kOk);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true,"pid":50,"processStartedAt":1700000001})"), kUnchecked);
  d.sim.removeAttribute(d.app, "AXFocusedUIElement");
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true,"pid":50,"processStartedAt":1700000000})"), kUnchecked);

  // System-wide: no focused application is unchecked; no focused element is
  // fine.
  d.sim.removeAttribute(d.sim.systemWideElement(), "AXFocusedUIElement");
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kOk);
  d.sim.setAttributeError(d.sim.systemWideElement(), "AXFocusedUIElement", platform::AXError::CannotComplete);
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kUnchecked);
  d.sim.removeAttribute(d.sim.systemWideElement(), "AXFocusedApplication");
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})"), kUnchecked);
}

TEST_F(ActivationVettingTest, CancellationWinsOverARefusal) {
  d.openMenu(d.appMenu, {d.quit});
  d.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "AXUIElementGetAttributeValueCount") d.registry->cancel(9);
  });
  EXPECT_EQ(vet(R"({"type":"key","keyCode":36,"down":true})", std::vector<ReservedChord>{}, 9),
            R"({"outcome":"cancelled"})");
  d.sim.setCallHook(nullptr);
}

TEST(PointerWindows, CanHitTestSystem) {
  const pid_t own = getpid();
  const pid_t other = own + 1;
  using W = std::vector<PointerWindow>;
  EXPECT_TRUE(canHitTestSystem(W{}));
  EXPECT_FALSE(canHitTestSystem(W{{1, 3, own}, {2, 0, other}}));
  EXPECT_FALSE(canHitTestSystem(W{{1, 25, other}, {2, 0, own}}));
  EXPECT_TRUE(canHitTestSystem(W{{1, 0, other}, {2, 0, own}}));
  EXPECT_TRUE(canHitTestSystem(W{{1, 25, other}}));
  EXPECT_TRUE(canHitTestSystem(W{{1, 25, std::nullopt}, {2, 3, other}}));
}

TEST(PointerWindows, VisibleWindowsUnderThePointFrontToBack) {
  testing::ScriptedDesktop d;
  auto entry = [](long long number, long long layer, platform::Rect r) {
    platform::CFValue::Dictionary bounds{
        {"X", r.origin.x}, {"Y", r.origin.y}, {"Width", r.size.width}, {"Height", r.size.height}};
    return platform::CFValue::Dictionary{{"kCGWindowNumber", number},
                                         {"kCGWindowLayer", layer},
                                         {"kCGWindowIsOnscreen", true},
                                         {"kCGWindowBounds", platform::CFValue(std::move(bounds))}};
  };
  platform::Rect big{{0, 0}, {100, 100}};
  auto withOwner = entry(1, 25, big);
  withOwner.emplace_back("kCGWindowOwnerPID", 40);
  d.sim.addWindowEntry(withOwner);
  auto hidden = entry(2, 0, big);
  hidden.emplace_back("kCGWindowAlpha", 0.0);
  d.sim.addWindowEntry(hidden);
  d.sim.addWindowEntry(entry(3, -1, big));
  d.sim.addWindowEntry(entry(4, 0, {{60, 60}, {10, 10}}));
  d.sim.addWindowEntry(entry(5, 0, big));                   // a cursor window
  d.sim.addWindowEntry(entry(6, 0, {{50, 50}, {50, 50}}));  // its minimum corner holds the point
  d.sim.addWindowEntry(entry(7, 0, big), true);             // a desktop element
  auto faint = entry(8, 0, big);
  faint.emplace_back("kCGWindowAlpha", 0.5);
  d.sim.addWindowEntry(faint);
  d.cursors.replace({5});
  auto found = pointerWindows(d.sim, d.cursors, {50, 50});
  EXPECT_EQ(found, (std::vector<PointerWindow>{{1, 25, 40}, {6, 0, std::nullopt}, {8, 0, std::nullopt}}));
}

}  // namespace
}  // namespace deskpilot
