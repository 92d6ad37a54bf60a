#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/decode.hpp"
#include "inspect/live_check.hpp"
#include "live_check_scene.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::sim::ElementId;
using support::json::Object;
using support::json::Value;
using testing::inspectRequest;
using testing::InspectScene;
using testing::member;
using testing::rect;

const std::set<std::string> kTenKeys{
    "outcome", "targetWindow",  "foregroundWindowId", "element",        "focus",
    "hit",     "windowAtPoint", "hitWindowId",        "targetAppFocus", "backgroundPointer"};

std::set<std::string> keysOf(const Value& v) {
  std::set<std::string> keys;
  if (v.is_object()) {
    for (const auto& [key, value] : v.as_object()) keys.insert(key);
  }
  return keys;
}

std::string failedWith(const char* message) {
  return std::string(R"({"outcome":"failed","code":"internal","message":")") + message + R"("})";
}

TEST(InspectRequestDecoding, MalformedAndAcceptedRequests) {
  struct Case {
    const char* text;
    bool decodes;
  };
  const Case cases[] = {
      {R"({"observationId":"o","maxStringCodeUnits":1})", true},
      {R"({"observationId":"o","maxStringCodeUnits":0})", false},
      {R"({"observationId":"o"})", false},
      {R"({"observationId":"o","activation":{"type":"key","keyCode":36,"down":true}})", false},
      {R"({"maxStringCodeUnits":5})", false},
      {R"({"observationId":null,"maxStringCodeUnits":5})", false},
      {R"({"observationId":"o","maxStringCodeUnits":"5"})", false},
      {R"({"observationId":"o","maxStringCodeUnits":5,"point":{"x":1}})", false},
      {R"({"observationId":"o","maxStringCodeUnits":5,"point":[1,2]})", false},
      {R"({"observationId":"o","maxStringCodeUnits":5,"activation":{"type":7}})", false},
      {R"({"observationId":"o","maxStringCodeUnits":5,"reservedChords":[{"flags":"meta"}]})", false},
      {R"({"observationId":"o","maxStringCodeUnits":5,"elementIndex":1.5})", false},
      {R"({"observationId":"o","maxStringCodeUnits":5,"backgroundPointer":"yes"})", false},
      // Null counts as absent for an optional key; other keys are ignored.
      {R"({"observationId":"o","maxStringCodeUnits":5,"windowId":null,"point":null,"extra":[1]})", true},
      {R"({"observationId":"o","maxStringCodeUnits":5,"elementIndex":2.0,"point":{"x":1.5,"y":-2}})", true},
      {"[]", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(decode<InspectRequest>(c.text).has_value(), c.decodes) << c.text;
  auto r = decode<InspectRequest>(R"({"observationId":"o","maxStringCodeUnits":5,"elementIndex":2.0,)"
                                  R"("point":{"x":1.5,"y":-2},"reservedChords":[]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->elementIndex, 2);
  EXPECT_EQ(r->point->x, 1.5);
  EXPECT_EQ(r->point->y, -2);
  EXPECT_TRUE(r->reservedChords && r->reservedChords->empty());
}

class InspectTest : public ::testing::Test {
 protected:
  InspectScene d;

  // Runs the request; an "ok" result must carry exactly the ten keys.
  Value inspected(const std::string& members, std::uint64_t id = 1) {
    Value v = d.inspectValue(inspectRequest(members), id);
    EXPECT_EQ(member(v, "outcome"), R"("ok")") << members;
    EXPECT_EQ(keysOf(v), kTenKeys) << members;
    return v;
  }
};

TEST_F(InspectTest, ResultsCarryExactlyTheTenKeys) {
  // Every kind of request that inspects; each is checked by inspected().
  for (const char* members : {
           "",
           R"("windowId":"w11")",
           R"("windowId":"w21","elementIndex":1)",
           R"("point":{"x":130,"y":160})",
           R"("point":{"x":5,"y":5})",
           R"("windowId":"w11","point":{"x":130,"y":210},"backgroundPointer":true,"allowWindowOnly":true)",
           R"("windowId":"w21","point":{"x":650,"y":60},"backgroundPointer":true)",
           R"("windowId":"w99","backgroundPointer":true)",
           R"("backgroundPointer":true,"point":{"x":130,"y":160})",
       }) {
    inspected(members);
  }
}

TEST_F(InspectTest, PlainInspection) {
  Value v = inspected("");
  EXPECT_EQ(encodeText(v),
            R"({"outcome":"ok","targetWindow":null,"foregroundWindowId":"w21","element":{"identity":"unavailable"},)"
            R"("focus":"same","hit":null,"windowAtPoint":null,"hitWindowId":null,"targetAppFocus":null,)"
            R"("backgroundPointer":null})");
}

TEST_F(InspectTest, TargetWindowWithItsApplicationAndFocus) {
  Value v = inspected(R"("windowId":"w11")");
  EXPECT_EQ(member(v, "targetWindow"), R"({"windowId":"w11","appId":"com.example.notes","title":"Draft",)"
                                       R"("bounds":{"x":100,"y":100,"width":400,"height":300}})");
  EXPECT_EQ(member(v, "targetAppFocus"),
            encodeText(Object{
                {"pid", 501}, {"mainWindow", true}, {"focus", "same"}, {"processStartedAt", testing::kNotesLaunch}}));
  // A window known to the window server alone: no element, so no focus facts.
  d.sim.addApplication({.pid = 1234, .localizedName = "Bare"});
  d.sim.addWindow({.number = 31, .pid = 1234, .bounds = rect(0, 400, 50, 60), .title = "abcdefghij"});
  v = inspected(R"("windowId":"w31","maxStringCodeUnits":4)");
  EXPECT_EQ(member(v, "targetWindow"),
            R"({"windowId":"w31","appId":"pid:1234","title":"abcd","bounds":{"x":0,"y":400,"width":50,"height":60}})");
  EXPECT_EQ(member(v, "targetAppFocus"), "null");
  // A cut that would end on a high surrogate keeps one unit fewer.
  d.sim.setAttribute(d.draft, "AXTitle",
                     "abc\xF0\x9F\x98\x80"
                     "def");
  v = inspected(R"("windowId":"w11","maxStringCodeUnits":4)");
  EXPECT_EQ(member(*v.find("targetWindow"), "title"), R"("abc")");
  EXPECT_EQ(member(*v.find("targetWindow"), "appId"), R"("com.")");
}

TEST_F(InspectTest, AWindowTheServerNoLongerListsCountsWhileItsElementIsAnObservedWindow) {
  d.sim.removeWindow(11);
  d.sim.setAttribute(d.draft, "AXPosition", platform::Point{110, 120});
  Value v = inspected(R"("windowId":"w11","point":{"x":130,"y":210},"backgroundPointer":true)");
  EXPECT_EQ(member(v, "targetWindow"), R"({"windowId":"w11","appId":"com.example.notes","title":"Draft",)"
                                       R"("bounds":{"x":110,"y":120,"width":400,"height":300}})");
  EXPECT_EQ(member(*v.find("targetAppFocus"), "mainWindow"), "true");
  // Without a window-server record there is no background assessment.
  EXPECT_EQ(member(v, "backgroundPointer"), "null");

  d.sim.setAttribute(d.draft, "AXRole", "AXSheet");
  v = inspected(R"("windowId":"w11")");
  EXPECT_EQ(member(v, "targetWindow"), "null");
  EXPECT_EQ(member(v, "targetAppFocus"), "null");

  d.sim.setAttribute(d.draft, "AXRole", "AXWindow");
  d.observation.pids.erase("w11");
  d.keep();
  v = inspected(R"("windowId":"w11")");
  EXPECT_EQ(member(v, "targetWindow"), "null");
}

TEST_F(InspectTest, WindowIdsResolveThroughTheRegistryAliases) {
  // The registry knows Draft as "ax1" and Front as "ax2", each aliased by
  // its window-server id.
  for (auto [element, pid, cg] : {std::tuple{d.draft, 501, "w11"}, std::tuple{d.front, 502, "w21"}}) {
    d.registry->windowId(d.sim.reference(element), pid, std::nullopt, 9);
    d.registry->windowId(d.sim.reference(element), pid, std::string(cg), 9);
  }
  d.registry->finish(9);
  Value v = inspected(R"("windowId":"ax1")");
  EXPECT_EQ(member(*v.find("targetWindow"), "windowId"), R"("ax1")");
  EXPECT_EQ(member(*v.find("targetWindow"), "title"), R"("Draft")");
  EXPECT_EQ(member(*v.find("targetAppFocus"), "focus"), R"("same")");
  EXPECT_EQ(member(v, "foregroundWindowId"), R"("ax2")");
  // The request's own id for the foreground window is reported back.
  v = inspected(R"("windowId":"w21","point":{"x":650,"y":60})");
  EXPECT_EQ(member(v, "foregroundWindowId"), R"("w21")");
  EXPECT_EQ(member(v, "windowAtPoint"), R"("w21")");
  v = inspected(R"("point":{"x":650,"y":60})");
  EXPECT_EQ(member(v, "windowAtPoint"), R"("ax2")");
}

TEST_F(InspectTest, LiveElement) {
  EXPECT_EQ(member(inspected(""), "element"), R"({"identity":"unavailable"})");
  Value v = inspected(R"("elementIndex":1)");
  const Value& element = *v.find("element");
  EXPECT_EQ(member(element, "identity"), R"("same")");
  EXPECT_EQ(member(*element.find("current")->find("facts"), "role"), R"("AXTextField")");
  EXPECT_EQ(member(*element.find("current")->find("facts"), "parentRole"), R"("AXWindow")");
  EXPECT_EQ(member(*element.find("current"), "bounds"), R"({"x":120,"y":150,"width":200,"height":24})");

  // Each on a fresh desktop.
  struct Case {
    const char* what;
    std::function<void(InspectScene&)> script;
    const char* identity;
  };
  const Case cases[] = {
      {"destroyed", [](InspectScene& s) { s.sim.setElementError(s.field, AXError::InvalidUIElement); }, "missing"},
      {"too slow for its second", [](InspectScene& s) { s.sim.setDelay(s.field, 2.0); }, "unavailable"},
      {"failing", [](InspectScene& s) { s.sim.setElementError(s.field, AXError::Failure); }, "unavailable"},
      {"no parent", [](InspectScene& s) { s.sim.setAttribute(s.field, "AXParent", platform::CFValue()); }, "missing"},
      {"parent gone", [](InspectScene& s) { s.sim.setAttributeError(s.field, "AXParent", AXError::InvalidUIElement); },
       "missing"},
      {"parent unreadable",
       [](InspectScene& s) { s.sim.setAttributeError(s.field, "AXParent", AXError::CannotComplete); }, "unavailable"},
      {"parent not an element", [](InspectScene& s) { s.sim.setAttribute(s.field, "AXParent", "x"); }, "missing"},
      {"role not text", [](InspectScene& s) { s.sim.setAttribute(s.field, "AXRole", 3); }, "unavailable"},
  };
  for (const auto& c : cases) {
    auto s = std::make_unique<InspectScene>();
    c.script(*s);
    Value live = s->inspectValue(inspectRequest(R"("elementIndex":1)"));
    EXPECT_EQ(member(live, "element"), std::string(R"({"identity":")") + c.identity + R"("})") << c.what;
    EXPECT_EQ(keysOf(live), kTenKeys) << c.what;
  }
  // Only the element itself waits at most one second.
  auto s = std::make_unique<InspectScene>();
  s->sim.setDelay(s->field, 0.9);
  EXPECT_EQ(member(*s->inspectValue(inspectRequest(R"("elementIndex":1)")).find("element"), "identity"), R"("same")");
}

TEST_F(InspectTest, KeyboardFocusComparedWithTheObservedOne) {
  EXPECT_EQ(member(inspected(""), "focus"), R"("same")");
  ElementId system = d.sim.systemWideElement();
  d.sim.setAttribute(system, "AXFocusedUIElement", d.sim.value(d.button));
  EXPECT_EQ(member(inspected(""), "focus"), R"("changed")");
  d.sim.setAttribute(system, "AXFocusedUIElement", "not an element");
  EXPECT_EQ(member(inspected(""), "focus"), R"("changed")");
  d.sim.setAttributeError(system, "AXFocusedUIElement", AXError::NoValue);
  EXPECT_EQ(member(inspected(""), "focus"), R"("changed")");
  d.sim.setAttributeError(system, "AXFocusedUIElement", AXError::CannotComplete);
  EXPECT_EQ(member(inspected(""), "focus"), R"("unavailable")");
  d.sim.setAttribute(system, "AXFocusedUIElement", d.sim.value(d.field));
  d.observation.focused.reset();
  d.keep();
  EXPECT_EQ(member(inspected(""), "focus"), R"("unavailable")");
}

TEST_F(InspectTest, EnvelopesInsteadOfAResult) {
  EXPECT_EQ(d.run(inspectRequest(R"("elementIndex":5)")), failedWith("The element is not in the observation"));
  EXPECT_EQ(d.run(inspectRequest(R"("elementIndex":-1)")), failedWith("The element is not in the observation"));
  // A released observation fails before any window or element is read.
  d.sim.clearCalls();
  EXPECT_EQ(d.run(R"({"observationId":"gone","maxStringCodeUnits":8,"windowId":"w11","elementIndex":0})"),
            failedWith("The observation was released"));
  for (const auto& call : d.sim.calls()) EXPECT_EQ(call.function, "AXIsProcessTrusted");

  d.registry->cancel(7);
  EXPECT_EQ(d.run(inspectRequest(R"("windowId":"w11")"), 7), R"({"outcome":"cancelled"})");
  d.sim.setAccessibilityTrusted(false);
  EXPECT_EQ(d.run(inspectRequest(), 7), R"({"outcome":"permission_missing","missing":["accessibility"]})");
}

// An activation is vetted and nothing else of the request is looked at,
// whatever observation it names.
TEST_F(InspectTest, AnActivationOnlyGetsTheMenuPolicyVerdict) {
  EXPECT_EQ(d.run(R"({"observationId":"gone","maxStringCodeUnits":8,"windowId":"w11","elementIndex":99,)"
                  R"("activation":{"type":"mouse","event":"down","x":130,"y":210}})"),
            R"({"outcome":"ok"})");
  EXPECT_EQ(d.run(R"({"observationId":"gone","maxStringCodeUnits":8,"activation":{"type":"mouse","event":"down"}})"),
            failedWith("A pointer activation needs a point"));
  // Without the host's chords every menu item is refused.
  ElementId item = d.element(502, "AXMenuItem", {{"AXTitle", "Quit Front"}});
  d.sim.addElementAt(rect(0, 0, 50, 20), item);
  EXPECT_EQ(
      d.run(R"({"observationId":"o","maxStringCodeUnits":8,"activation":{"type":"mouse","event":"up","x":1,"y":1}})"),
      std::string(R"({"outcome":"policy_denied","message":")") + std::string(kMenuPolicyDeniedMessage) + R"("})");
  d.registry->cancel(3);
  EXPECT_EQ(
      d.run(R"({"observationId":"o","maxStringCodeUnits":8,"activation":{"type":"key","keyCode":36,"down":true}})", 3),
      R"({"outcome":"cancelled"})");
}

// A cancel that arrives while the target window is read is honoured before
// the element is looked at (the button: nothing else of the window reads it).
TEST_F(InspectTest, ACancelDuringTheWindowReadEndsTheInspection) {
  d.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.function == "AXUIElementCopyMultipleAttributeValues" && call.element == d.draft) d.registry->cancel(12);
  });
  d.sim.clearCalls();
  EXPECT_EQ(d.run(inspectRequest(R"("windowId":"w11","elementIndex":2)"), 12), R"({"outcome":"cancelled"})");
  d.sim.setCallHook(nullptr);
  for (const auto& call : d.sim.calls()) EXPECT_NE(call.element, d.button) << call.function;
}

TEST_F(InspectTest, PointHitTestUnlessTheTargetIsInTheBackground) {
  Value v = inspected(R"("point":{"x":130,"y":160})");
  EXPECT_EQ(member(v, "hit"), R"({"status":"ok","chain":[1,0,null]})");
  EXPECT_EQ(member(v, "hitWindowId"), R"("w11")");
  EXPECT_EQ(member(v, "windowAtPoint"), R"("w11")");
  EXPECT_EQ(member(v, "backgroundPointer"), "null");

  // The foreground window is no background target: the hit test runs.
  v = inspected(R"("windowId":"w21","point":{"x":650,"y":60},"backgroundPointer":true)");
  EXPECT_EQ(member(v, "hit"), R"({"status":"ok","chain":[4,3,null]})");
  EXPECT_EQ(member(v, "hitWindowId"), R"("w21")");
  EXPECT_EQ(member(v, "backgroundPointer"), "null");

  // A window behind it is: the assessment replaces the hit test.
  v = inspected(R"("windowId":"w11","point":{"x":130,"y":210},"backgroundPointer":true,"allowWindowOnly":true)");
  for (const char* key : {"hit", "hitWindowId", "windowAtPoint"}) EXPECT_EQ(member(v, key), "null") << key;
  EXPECT_EQ(member(v, "backgroundPointer"),
            encodeText(Object{{"hit", Object{{"status", "ok"}, {"chain", support::json::Array{2, 0, nullptr}}}},
                              {"hitWindowId", "w11"},
                              {"secure", false},
                              {"windowOnly", true},
                              {"pid", 501},
                              {"menuBarPlaceholder", nullptr},
                              {"windowNumber", 11},
                              {"processStartedAt", testing::kNotesLaunch},
                              {"chromium", false},
                              {"transportAvailable", true}}));

  // Without a window every target is in the background, and there is none
  // to assess; without a point there is nothing to assess.
  v = inspected(R"("point":{"x":130,"y":160},"backgroundPointer":true)");
  EXPECT_EQ(member(v, "hit"), "null");
  EXPECT_EQ(member(v, "backgroundPointer"), "null");
  v = inspected(R"("windowId":"w11","backgroundPointer":true)");
  EXPECT_EQ(member(v, "backgroundPointer"), "null");
  EXPECT_EQ(member(v, "hit"), "null");
}

TEST_F(InspectTest, NoBackgroundAssessmentOfThisProcessOrAnUnlistedWindow) {
  pid_t own = getpid();
  d.sim.addApplication({.pid = own, .localizedName = "Host", .launchDate = 5});
  d.sim.addWindow({.number = 61, .pid = own, .bounds = rect(0, 500, 200, 200), .title = "Host"});
  ElementId host = d.window(own, rect(0, 500, 200, 200), "Host");
  d.observation.windows["w61"] = d.sim.reference(host);
  d.observation.pids["w61"] = own;
  d.keep();
  Value v = inspected(R"("windowId":"w61","point":{"x":50,"y":600},"backgroundPointer":true)");
  EXPECT_NE(member(v, "targetWindow"), "null");
  EXPECT_EQ(member(v, "backgroundPointer"), "null");
  EXPECT_EQ(member(v, "hit"), "null");

  v = inspected(R"("windowId":"w99","point":{"x":50,"y":600},"backgroundPointer":true)");
  EXPECT_EQ(member(v, "targetWindow"), "null");
  EXPECT_EQ(member(v, "backgroundPointer"), "null");
}

}  // namespace
}  // namespace deskpilot
