#include <gtest/gtest.h>

#include "core/envelope.hpp"
#include "menu_scene.hpp"

namespace deskpilot {
namespace {

using Chords = std::optional<std::vector<ReservedChord>>;
using testing::MenuScene;

const ReservedChord kCommandQ{"meta", 12, "q"};

class MenuRefusalTest : public ::testing::Test {
 protected:
  MenuScene d;

  bool refused(platform::sim::ElementId element, Chords chords) {
    auto p = d.policy(std::move(chords));
    return p.refusedMenu(d.sim.reference(element));
  }
  void setTitle(platform::sim::ElementId element, const std::string& title) {
    d.sim.setAttribute(element, "AXTitle", title);
  }
};

// The Apple menu always; the application menu's quit item by its title;
// every menu item when the host sent no chords at all.
TEST_F(MenuRefusalTest, AppleMenuQuitItemAndAbsentChords) {
  struct Case {
    const char* what;
    platform::sim::ElementId element;
    Chords chords;
    bool refused;
  };
  const Chords none = std::nullopt;
  const Chords empty = std::vector<ReservedChord>{};
  const Case cases[] = {
      {"Apple menu item, no chords", d.about, empty, true},
      {"Apple menu item, absent chords", d.restart, none, true},
      {"Apple menu", d.appleMenu, empty, true},
      {"Apple menu-bar item", d.appleItem, empty, true},
      {"other menu-bar item", d.fileItem, empty, false},
      {"other menu", d.fileMenu, empty, false},
      {"menu item, absent chords", d.open, none, true},
      {"menu item, empty chords", d.open, empty, false},
      {"quit item of the application menu", d.quit, empty, true},
      {"other item of the application menu", d.hide, empty, false},
      {"Quit in the File menu", d.fileQuit, empty, false},
      {"button in a window", d.button, none, false},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.element, c.chords), c.refused) << c.what;
}

TEST_F(MenuRefusalTest, QuitTitlesOfTheApplicationMenu) {
  const std::pair<const char*, bool> titles[] = {
      {"Quit Safari", true}, {" \tQUIT \t", true}, {"Quit\u2026", true},   {"quit...", true},
      {"Quit", true},        {"Quitter", false},   {"Quit\nNotes", false}, {"Do Not Quit", false},
  };
  for (const auto& [title, expected] : titles) {
    setTitle(d.quit, title);
    EXPECT_EQ(refused(d.quit, std::vector<ReservedChord>{}), expected) << title;
    setTitle(d.fileQuit, title);
    EXPECT_FALSE(refused(d.fileQuit, std::vector<ReservedChord>{})) << title << " at position 2";
  }
}

// Chords match on the exact modifier text; the key code or the character
// decides, and Escape also by its symbol.
TEST_F(MenuRefusalTest, ReservedChords) {
  struct Case {
    const char* what;
    std::optional<std::string> character;
    std::optional<int> modifiers;
    std::optional<int> virtualKey;
    ReservedChord chord;
    bool refused;
  };
  const Case cases[] = {
      {"Q with modifiers 0", "Q", 0, std::nullopt, kCommandQ, true},
      {"Q without modifiers counts as command", "Q", std::nullopt, std::nullopt, kCommandQ, true},
      {"Q with shift", "Q", 1, std::nullopt, kCommandQ, false},
      {"shift chord", "Q", 1, std::nullopt, {"meta+shift", 99, "q"}, true},
      {"chord characters are not folded", "q", 0, std::nullopt, {"meta", 99, "Q"}, false},
      {"key code without command", std::nullopt, 8, 12, {"", 12, std::nullopt}, true},
      {"key code under other flags", std::nullopt, 8, 12, {"meta", 12, std::nullopt}, false},
      {"alt and control", "x", 6, std::nullopt, {"alt+control+meta", 7, "x"}, true},
      {"escape character", "\x1b", 0, std::nullopt, {"meta", 53, std::nullopt}, true},
      {"escape symbol", "\u238B", 0, std::nullopt, {"meta", 53, std::nullopt}, true},
      {"escape symbol, other key", "\u238B", 0, std::nullopt, {"meta", 54, std::nullopt}, false},
      {"no shortcut", std::nullopt, 0, std::nullopt, {"meta", 0, ""}, false},
  };
  for (const auto& c : cases) {
    auto item = d.item(d.fileMenu, "Item", c.character, c.modifiers);
    if (c.virtualKey) d.sim.setAttribute(item, "AXMenuItemCmdVirtualKey", *c.virtualKey);
    EXPECT_EQ(refused(item, std::vector<ReservedChord>{c.chord}), c.refused) << c.what;
  }
}

TEST_F(MenuRefusalTest, ASubmenuItemIsRefusedByTheItemThatOpensIt) {
  d.sim.setAttribute(d.share, "AXMenuItemCmdChar", "S");
  d.sim.setAttribute(d.share, "AXMenuItemCmdModifiers", 0);
  EXPECT_FALSE(refused(d.mail, std::vector<ReservedChord>{kCommandQ}));
  EXPECT_TRUE(refused(d.mail, std::vector<ReservedChord>{kCommandQ, {"meta", 1, "s"}}));
}

TEST(MenuModifierText, BitsToSortedNames) {
  EXPECT_EQ(menuModifierText(0), "meta");
  EXPECT_EQ(menuModifierText(1), "meta+shift");
  EXPECT_EQ(menuModifierText(2), "alt+meta");
  EXPECT_EQ(menuModifierText(4), "control+meta");
  EXPECT_EQ(menuModifierText(8), "");
  EXPECT_EQ(menuModifierText(15), "alt+control+shift");
}

TEST_F(MenuRefusalTest, ActivationResultOrder) {
  const std::string unchecked =
      R"({"outcome":"failed","code":"backend_unavailable","message":"Menu state could not be checked. Observe again before retrying."})";
  {
    auto p = d.policy();
    EXPECT_EQ(encodeText(p.activationResult(p.refusedMenu(d.sim.reference(d.button)))), R"({"outcome":"ok"})");
  }
  {
    // A read on the way up fails: not refused, but not checked either.
    d.sim.setElementError(d.window, platform::AXError::CannotComplete);
    auto p = d.policy();
    EXPECT_FALSE(p.refusedMenu(d.sim.reference(d.button)));
    EXPECT_EQ(encodeText(p.activationResult(false)), unchecked);
    // A refusal wins over an incomplete read.
    EXPECT_EQ(encodeText(p.activationResult(true)), encodeText(menuPolicyDenied()));
  }
  {
    // Cancellation wins over everything.
    auto p = d.policy(std::vector<ReservedChord>{}, 8);
    bool denied = p.refusedMenu(d.sim.reference(d.about));
    EXPECT_TRUE(denied);
    p.setUnread();
    d.registry->cancel(8);
    EXPECT_EQ(encodeText(p.activationResult(denied)), R"({"outcome":"cancelled"})");
    EXPECT_TRUE(p.refusedMenu(d.sim.reference(d.button)));  // a cancelled walk refuses
  }
}

TEST_F(MenuRefusalTest, ReadsEachLevelOnceWithAOneSecondTimeout) {
  auto p = d.policy();
  d.sim.clearCalls();
  EXPECT_FALSE(p.refusedMenu(d.sim.reference(d.button)));
  int reads = 0;
  for (const auto& call : d.sim.calls()) {
    if (call.function != "AXUIElementCopyMultipleAttributeValues") continue;
    ++reads;
    EXPECT_EQ(call.attribute,
              "AXRole,AXParent,AXTitle,AXMenuItemCmdChar,AXMenuItemCmdModifiers,AXMenuItemCmdVirtualKey");
    EXPECT_DOUBLE_EQ(call.timeout, 1.0);
  }
  EXPECT_EQ(reads, 3);  // button, window, application
}

}  // namespace
}  // namespace deskpilot
