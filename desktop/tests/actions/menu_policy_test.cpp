#include <gtest/gtest.h>

#include "actions/menu_policy.hpp"
#include "scripted_desktop.hpp"

namespace deskpilot {
namespace {

using platform::sim::ElementId;
using testing::rect;
using testing::ScriptedDesktop;

constexpr pid_t kPid = 50;

// A menu bar with the Apple menu, an application menu and a File menu, each
// menu-bar item holding one menu.
class MenuPolicyTest : public ::testing::Test {
 protected:
  ScriptedDesktop d;
  AXReader reader{d.sim, d.sim};
  ElementId bar{}, appleItem{}, appItem{}, fileItem{}, appleMenu{}, fileMenu{}, openItem{};

  void SetUp() override {
    d.sim.addApplication({.pid = kPid});
    bar = d.element(kPid, "AXMenuBar");
    appleItem = d.element(kPid, "AXMenuBarItem");  // no title
    appItem = d.element(kPid, "AXMenuBarItem", {{"AXTitle", "Notes"}});
    fileItem = d.element(kPid, "AXMenuBarItem", {{"AXTitle", "File"}});
    d.children(bar, {appleItem, appItem, fileItem});
    appleMenu = d.element(kPid, "AXMenu");
    d.children(appleItem, {appleMenu});
    fileMenu =
        d.element(kPid, "AXMenu",
                  {{"AXVisible", false}, {"AXPosition", platform::Point{0, 22}}, {"AXSize", platform::Size{200, 300}}});
    d.children(fileItem, {fileMenu});
    openItem = d.element(kPid, "AXMenuItem", {{"AXTitle", "Open"}});
    d.children(fileMenu, {openItem});
  }

  MenuPolicy policy(Budget budget = std::nullopt, std::uint64_t id = 1) {
    return MenuPolicy(reader, *d.registry, id, std::nullopt, budget);
  }
};

TEST_F(MenuPolicyTest, MenuBarPositionAndAppleMenu) {
  auto p = policy();
  EXPECT_EQ(p.menuBarPosition(d.sim.reference(openItem)), 2u);
  EXPECT_EQ(p.menuBarPosition(d.sim.reference(appleMenu)), 0u);
  EXPECT_EQ(p.bars().size(), 1u);  // read once, then served from the cache
  EXPECT_FALSE(p.menuBarPosition(d.sim.reference(bar)));

  EXPECT_TRUE(p.isAppleMenu(d.sim.reference(appleItem)));
  EXPECT_FALSE(p.isAppleMenu(d.sim.reference(fileMenu)));
  // A menu elsewhere is the Apple menu only when it holds "About This Mac".
  auto loose = d.element(kPid, "AXMenu");
  auto about = d.element(kPid, "AXMenuItem", {{"AXTitle", "About This Mac"}});
  d.children(loose, {about});
  EXPECT_TRUE(p.isAppleMenu(d.sim.reference(loose)));
  EXPECT_FALSE(p.unread());
}

TEST_F(MenuPolicyTest, ChainTooLongHasNoPosition) {
  ElementId current = openItem;
  for (int i = 0; i < 70; ++i) {
    auto deeper = d.element(kPid, i % 2 ? "AXMenuItem" : "AXMenu");
    d.sim.setAttribute(deeper, "AXParent", d.sim.value(current));
    current = deeper;
  }
  auto p = policy();
  EXPECT_FALSE(p.menuBarPosition(d.sim.reference(current)));
}

TEST_F(MenuPolicyTest, VisibleMenu) {
  auto p = policy();
  EXPECT_FALSE(p.visibleMenu(d.sim.reference(fileMenu)));  // "AXVisible" false wins over its frame
  d.sim.removeAttribute(fileMenu, "AXVisible");
  EXPECT_TRUE(p.visibleMenu(d.sim.reference(fileMenu)));
  d.sim.setAttribute(fileMenu, "AXSize", platform::Size{200, 0});
  EXPECT_FALSE(p.visibleMenu(d.sim.reference(fileMenu)));
  EXPECT_FALSE(p.visibleMenu(d.sim.reference(openItem)));
}

TEST_F(MenuPolicyTest, ChildrenCapAndShortReads) {
  auto big = d.element(kPid, "AXMenu");
  std::vector<ElementId> items;
  for (int i = 0; i < 100; ++i) items.push_back(d.element(kPid, "AXMenuItem"));
  d.children(big, items);
  auto p = policy();
  EXPECT_EQ(p.children(d.sim.reference(big)).size(), 64u);
  EXPECT_FALSE(p.unread());

  // Ten reported, but the list does not hold only elements: nothing usable came back.
  auto odd = d.element(kPid, "AXMenu");
  platform::CFValue::Array mixed;
  for (int i = 0; i < 8; ++i) mixed.push_back(d.sim.value(items[static_cast<std::size_t>(i)]));
  mixed.emplace_back("x");
  mixed.emplace_back("y");
  d.sim.setAttribute(odd, "AXChildren", platform::CFValue(mixed));
  EXPECT_TRUE(p.children(d.sim.reference(odd)).empty());
  EXPECT_TRUE(p.unread());
}

TEST_F(MenuPolicyTest, SilentApplicationUnderBudgetSetsUnread) {
  d.sim.setDelay(fileMenu, 5.0);
  auto p = policy(DesktopReadBudget{d.sim.systemUptime() + 1.0});
  std::vector<std::string> names{"AXRole", "AXTitle"};
  auto values = p.read(d.sim.reference(fileMenu), names);
  EXPECT_FALSE(values[0]);
  EXPECT_FALSE(values[1]);
  EXPECT_TRUE(p.unread());
  EXPECT_FALSE(p.visibleMenu(d.sim.reference(fileMenu)));
}

TEST_F(MenuPolicyTest, CancelledReadsGiveNothingWithoutUnread) {
  d.registry->cancel(9);
  auto p = policy(std::nullopt, 9);
  std::vector<std::string> names{"AXRole"};
  EXPECT_FALSE(p.read(d.sim.reference(fileMenu), names)[0]);
  EXPECT_TRUE(p.children(d.sim.reference(bar)).empty());
  EXPECT_FALSE(p.menuBarPosition(d.sim.reference(openItem)));
  EXPECT_FALSE(p.unread());
}

TEST_F(MenuPolicyTest, UnbudgetedReadsWaitOneSecond) {
  auto p = policy();
  std::vector<std::string> names{"AXRole"};
  d.sim.clearCalls();
  (void)p.read(d.sim.reference(fileMenu), names);
  auto calls = d.sim.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().function, "AXUIElementCopyMultipleAttributeValues");
  EXPECT_DOUBLE_EQ(calls.back().timeout, 1.0);
}

TEST(ActivationText, EnterLineFeedReturnOrSpace) {
  EXPECT_TRUE(passesActivationTextTest("ok\n"));
  EXPECT_TRUE(passesActivationTextTest("a b"));
  EXPECT_TRUE(passesActivationTextTest("\r"));
  EXPECT_TRUE(passesActivationTextTest("\x03"));
  EXPECT_FALSE(passesActivationTextTest("ok"));
  EXPECT_FALSE(passesActivationTextTest("\xE2\x80\x83"));  // an em space is not a space
  EXPECT_FALSE(passesActivationTextTest(""));
}

}  // namespace
}  // namespace deskpilot
