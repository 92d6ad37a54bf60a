#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "input/event_building.hpp"
#include "input_scene.hpp"
#include "support/text/utf16.hpp"

namespace deskpilot {
namespace {

using testing::InputScene;

TEST(InputEventRecord, DecodesByKeyWithEachIntegerInItsRange) {
  const char* undecodable[] = {
      R"({"keyCode":1})",
      R"({"type":null})",
      R"({"type":1})",
      R"(["key"])",
      R"({"type":"key","agent":256})",
      R"({"type":"key","agent":-1})",
      R"({"type":"key","pid":1.5})",
      R"({"type":"key","pid":2147483648})",
      R"({"type":"key","keyCode":65536})",
      R"({"type":"key","keyCode":-1})",
      R"({"type":"scroll","dx":-2147483649})",
      R"({"type":"mouse","windowNumber":4294967296})",
      R"({"type":"mouse","menuBarPlaceholder":-1})",
      R"({"type":"mouse","clickState":9223372036854775808})",
      R"({"type":"key","flags":"shift"})",
      R"({"type":"key","flags":["shift",1]})",
      R"({"type":"key","down":1})",
      R"({"type":"mouse","x":"1"})",
      R"({"type":"text","text":5})",
      R"({"type":"mouse","windowOnly":"yes"})",
      R"({"type":"key"} trailing)",
  };
  for (const char* text : undecodable) EXPECT_FALSE(decode<InputEvent>(text)) << text;

  auto e = decode<InputEvent>(
      R"({"type":"mouse","x":1,"y":-2.5,"pid":null,"agent":255,"windowNumber":4294967295,"Type":"key",)"
      R"("clickState":-9223372036854775808,"dx":-2147483648,"keyCode":3.0,"unknown":{"a":[1]}})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, "mouse");
  EXPECT_EQ(e->x, 1.0);
  EXPECT_EQ(e->y, -2.5);
  EXPECT_FALSE(e->pid);
  EXPECT_EQ(e->agent, 255);
  EXPECT_EQ(e->windowNumber, 4294967295u);
  EXPECT_EQ(e->clickState, INT64_MIN);
  EXPECT_EQ(e->dx, INT32_MIN);
  EXPECT_EQ(e->keyCode, 3);
  EXPECT_TRUE(decode<InputEvent>(R"({"type":"anything"})"));
}

// One built event in a line: its type, key code (key events), flags, location,
// click state, button, scroll amounts and text, the last five when set.
std::string describe(const platform::Event& e) {
  using platform::CGEventType;
  std::ostringstream out;
  auto type = e.getType();
  out << "type " << static_cast<int>(type);
  if (type == CGEventType::KeyDown || type == CGEventType::KeyUp || type == CGEventType::FlagsChanged) {
    out << " key " << e.getIntegerValueField(platform::kCGKeyboardEventKeycode);
  }
  if (e.getFlags()) out << " flags " << std::hex << e.getFlags() << std::dec;
  out << " at " << e.getLocation().x << "," << e.getLocation().y;
  if (auto click = e.getIntegerValueField(platform::kCGMouseEventClickState)) out << " click " << click;
  if (auto button = e.getIntegerValueField(platform::kCGMouseEventButtonNumber)) out << " button " << button;
  if (type == CGEventType::ScrollWheel) {
    out << " scroll " << e.getIntegerValueField(platform::kCGScrollWheelEventDeltaAxis1) << ","
        << e.getIntegerValueField(platform::kCGScrollWheelEventDeltaAxis2);
  }
  if (auto text = e.keyboardGetUnicodeString(); !text.empty()) out << " text " << support::text::utf8_from_utf16(text);
  return out.str();
}

struct BuildCase {
  const char* record;
  std::vector<std::string> built;  // empty: nothing is built
};

TEST(EventBuilding, EveryTypeFlagButtonAndBoundary) {
  const std::string emoji10 =
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83\xF0\x9F\x98\x84"
      "\xF0\x9F\x98\x85\xF0\x9F\x98\x86\xF0\x9F\x98\x87\xF0\x9F\x98\x88\xF0\x9F\x98\x89";
  const std::string text20 = R"({"type":"text","agent":1,"text":")" + emoji10 + "\"}";
  const std::string text21 = R"({"type":"text","agent":1,"text":")" + emoji10 + "a\"}";
  const std::string plain20 = R"({"type":"text","agent":1,"flags":["meta"],"text":"abcdefghijklmnopqrst"})";
  const std::vector<BuildCase> cases = {
      // Keys.
      {R"({"type":"key","keyCode":0,"down":true,"agent":1})", {"type 10 key 0 at 12,34"}},
      {R"({"type":"key","keyCode":3,"down":false,"agent":1})", {"type 11 key 3 at 12,34"}},
      {R"({"type":"key","keyCode":0,"agent":1})", {}},
      {R"({"type":"key","down":true,"agent":1})", {}},
      {R"({"type":"key","keyCode":56,"down":true,"modifier":true,"flags":["shift"],"agent":1})",
       {"type 12 key 56 flags 20000 at 12,34"}},
      {R"({"type":"key","keyCode":1,"down":true,"modifier":false,"agent":1})", {"type 10 key 1 at 12,34"}},
      // Flags: each name, their union, exact names only.
      {R"({"type":"key","keyCode":1,"down":true,"flags":["shift"],"agent":1})", {"type 10 key 1 flags 20000 at 12,34"}},
      {R"({"type":"key","keyCode":1,"down":true,"flags":["control"],"agent":1})",
       {"type 10 key 1 flags 40000 at 12,34"}},
      {R"({"type":"key","keyCode":1,"down":true,"flags":["alt"],"agent":1})", {"type 10 key 1 flags 80000 at 12,34"}},
      {R"({"type":"key","keyCode":1,"down":true,"flags":["meta"],"agent":1})", {"type 10 key 1 flags 100000 at 12,34"}},
      {R"({"type":"key","keyCode":1,"down":true,"flags":["meta","alt","control","shift","meta"],"agent":1})",
       {"type 10 key 1 flags 1e0000 at 12,34"}},
      {R"({"type":"key","keyCode":1,"down":true,"flags":["Shift","meta","command","option",""],"agent":1})",
       {"type 10 key 1 flags 100000 at 12,34"}},
      // Text: 1 to 20 UTF-16 units, a down and an up on key code 0, never flags.
      {text20.c_str(), {"type 10 key 0 at 12,34 text " + emoji10, "type 11 key 0 at 12,34 text " + emoji10}},
      {text21.c_str(), {}},
      {plain20.c_str(),
       {"type 10 key 0 at 12,34 text abcdefghijklmnopqrst", "type 11 key 0 at 12,34 text abcdefghijklmnopqrst"}},
      {R"({"type":"text","text":"","agent":1})", {}},
      {R"({"type":"text","agent":1})", {}},
      // Mouse: every phase and button.
      {R"({"type":"mouse","event":"down","x":5,"y":6,"agent":1})", {"type 1 at 5,6"}},
      {R"({"type":"mouse","event":"down","x":5,"y":6,"button":"right","agent":1})", {"type 3 at 5,6 button 1"}},
      {R"({"type":"mouse","event":"down","x":5,"y":6,"button":"middle","agent":1})", {"type 25 at 5,6 button 2"}},
      {R"({"type":"mouse","event":"down","x":5,"y":6,"button":"other","agent":1})", {"type 1 at 5,6"}},
      {R"({"type":"mouse","event":"up","x":5,"y":6,"agent":1})", {"type 2 at 5,6"}},
      {R"({"type":"mouse","event":"up","x":5,"y":6,"button":"right","agent":1})", {"type 4 at 5,6 button 1"}},
      {R"({"type":"mouse","event":"up","x":5,"y":6,"button":"middle","agent":1})", {"type 26 at 5,6 button 2"}},
      {R"({"type":"mouse","event":"dragged","x":5,"y":6,"agent":1})", {"type 6 at 5,6"}},
      {R"({"type":"mouse","event":"dragged","x":5,"y":6,"button":"right","agent":1})", {"type 7 at 5,6 button 1"}},
      {R"({"type":"mouse","event":"dragged","x":5,"y":6,"button":"middle","agent":1})", {"type 27 at 5,6 button 2"}},
      {R"({"type":"mouse","event":"moved","x":5,"y":6,"button":"middle","agent":1})", {"type 5 at 5,6 button 2"}},
      {R"({"type":"mouse","event":"moved","x":5,"y":6,"button":"right","agent":1})", {"type 5 at 5,6 button 1"}},
      {R"({"type":"mouse","event":"click","x":5,"y":6,"agent":1})", {}},
      {R"({"type":"mouse","x":5,"y":6,"agent":1})", {}},
      {R"({"type":"mouse","event":"down","x":5,"agent":1})", {"type 1 at 12,34"}},
      {R"({"type":"mouse","event":"down","x":5,"y":6,"clickState":2,"flags":["alt"],"agent":1})",
       {"type 1 flags 80000 at 5,6 click 2"}},
      // Scroll: dy on the first wheel, dx on the second.
      {R"({"type":"scroll","agent":1})", {"type 22 at 12,34 scroll 0,0"}},
      {R"({"type":"scroll","dx":4,"dy":-3,"x":7,"y":8,"flags":["control"],"agent":1})",
       {"type 22 flags 40000 at 7,8 scroll -3,4"}},
      {R"({"type":"scroll","dy":1,"x":7,"agent":1})", {"type 22 at 12,34 scroll 1,0"}},
      // Agents: 1 to 255 build, 0 and absence do not; unknown types never.
      {R"({"type":"key","keyCode":0,"down":true,"agent":255})", {"type 10 key 0 at 12,34"}},
      {R"({"type":"key","keyCode":0,"down":true,"agent":0})", {}},
      {R"({"type":"key","keyCode":0,"down":true})", {}},
      {R"({"type":"wheel","agent":1})", {}},
  };
  InputScene scene;
  scene.sim.events().setPointerLocation({12, 34});
  for (const BuildCase& c : cases) {
    auto record = decode<InputEvent>(c.record);
    ASSERT_TRUE(record) << c.record;
    auto built = events(scene.sim.services().events, *scene.agents, *record);
    std::vector<std::string> described;
    if (built) {
      for (const auto& e : *built) described.push_back(describe(e));
    }
    EXPECT_EQ(built.has_value(), !c.built.empty()) << c.record;
    EXPECT_EQ(described, c.built) << c.record;
  }
  // Building posts nothing.
  EXPECT_TRUE(scene.posted().empty());
}

TEST(EventBuilding, NothingWhenAnEventOrTheSourceCannotBeMade) {
  using platform::sim::EventCreation;
  auto build = [](InputScene& scene, const char* text) {
    return events(scene.sim.services().events, *scene.agents, *decode<InputEvent>(text));
  };
  {
    // Without a pointer reading the mouse goes to (0, 0).
    InputScene scene;
    scene.sim.events().setPointerLocation({12, 34});
    scene.sim.events().setCreationFails(EventCreation::Event, true);
    auto built = build(scene, R"({"type":"mouse","event":"down","agent":2})");
    ASSERT_TRUE(built);
    EXPECT_EQ((*built)[0].getLocation(), (platform::Point{0, 0}));
  }
  struct Case {
    EventCreation fails;
    const char* record;
  };
  const Case cases[] = {
      {EventCreation::Source, R"({"type":"key","keyCode":0,"down":true,"agent":2})"},
      {EventCreation::KeyUp, R"({"type":"text","text":"a","agent":2})"},
      {EventCreation::KeyDown, R"({"type":"text","text":"a","agent":2})"},
      {EventCreation::Mouse, R"({"type":"mouse","event":"moved","x":1,"y":1,"agent":2})"},
      {EventCreation::ScrollWheel, R"({"type":"scroll","agent":2})"},
  };
  for (const Case& c : cases) {
    InputScene scene;
    scene.sim.events().setCreationFails(c.fails, true);
    EXPECT_FALSE(build(scene, c.record)) << c.record;
  }
}

}  // namespace
}  // namespace deskpilot
