#include <gtest/gtest.h>

#include <string>

#include "input/key_characters.hpp"
#include "platform/sim/desktop.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using platform::sim::ScriptedKeyboardLayout;

// A layout typing `text` for the key with command (dead when asked).
ScriptedKeyboardLayout layout(const char* id, std::uint16_t key, std::u16string text, bool dead = false) {
  ScriptedKeyboardLayout scripted;
  scripted.sourceID = id;
  scripted.layout.keys[{platform::kUCModifierCommand, key}] = {std::move(text), dead};
  return scripted;
}

std::string characters(platform::sim::Desktop& sim, std::uint16_t key) {
  return support::json::write(keyCharacters(sim.services().textInputSources, key)).value();
}

TEST(KeyCharacters, TheCurrentLayoutFirstWithoutRepeats) {
  platform::sim::Desktop sim;
  EXPECT_EQ(characters(sim, 9), R"({"characters":[]})");
  sim.keyboardLayouts().setKbdType(43);
  sim.keyboardLayouts().setCurrentLayout(platform::sim::usLayout());
  sim.keyboardLayouts().setASCIICapableLayout(platform::sim::usLayout());
  EXPECT_EQ(characters(sim, 9), R"({"characters":["v"]})");
  // Asked with command, dead keys processed, for the keyboard in use.
  auto asked = sim.keyboardLayouts().translations();
  ASSERT_EQ(asked.size(), 2u);
  for (const auto& t : asked) {
    EXPECT_EQ(t.keyCode, 9);
    EXPECT_EQ(t.keyAction, platform::kUCKeyActionDown);
    EXPECT_EQ(t.modifierKeyState, 1u);
    EXPECT_EQ(t.keyboardType, 43u);
    EXPECT_EQ(t.options, 0u);
    EXPECT_EQ(t.deadKeyStateIn, 0u);
    EXPECT_EQ(t.maxStringLength, 4u);
  }

  struct Case {
    const char* name;
    std::optional<ScriptedKeyboardLayout> current;
    std::optional<ScriptedKeyboardLayout> ascii;
    const char* expected;
  };
  ScriptedKeyboardLayout bare = layout("com.example.ime", 12, u"x");
  bare.hasLayoutData = false;
  const Case cases[] = {
      {"two layouts, two characters", layout("com.apple.keylayout.French", 12, u"a"), platform::sim::usLayout(),
       R"({"characters":["a","q"]})"},
      {"an uppercase character is lowercased", layout("com.example.Upper", 12, u"\u00C5"), std::nullopt,
       "{\"characters\":[\"\xC3\xA5\"]}"},
      {"a dead key yields nothing from its layout", layout("com.example.Dead", 12, u"\u00B4", true),
       platform::sim::usLayout(), R"({"characters":["q"]})"},
      {"a source without layout data", bare, std::nullopt, R"({"characters":[]})"},
      {"only an ASCII-capable layout", std::nullopt, platform::sim::usLayout(), R"({"characters":["q"]})"},
      {"a key the layouts do not type", layout("com.example.Other", 99, u"z"), platform::sim::usLayout(),
       R"({"characters":["q"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.keyboardLayouts().setCurrentLayout(c.current);
    sim.keyboardLayouts().setASCIICapableLayout(c.ascii);
    EXPECT_EQ(characters(sim, 12), c.expected);
  }
}

}  // namespace
}  // namespace deskpilot
