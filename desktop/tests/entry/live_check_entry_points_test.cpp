#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "support/json/reader.hpp"
#include "support/json/value.hpp"
#include "support/json/writer.hpp"
#include "taken_text.hpp"

namespace deskpilot::testing {
namespace {

using platform::sim::ElementId;
using support::json::Object;
using support::json::Value;

platform::Rect rect(double x, double y, double w, double h) { return platform::Rect{{x, y}, {w, h}}; }

Value parsed(const std::string& text) {
  auto v = support::json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : Value();
}

std::string written(const Value& v) {
  auto text = support::json::write(v);
  EXPECT_TRUE(text);
  return text ? *text : "";
}

// The process-wide desktop: Notes (pid 70, launched at a date that needs
// all 17 digits) with its window Draft (11) at (100, 100, 400 x 300) holding
// a button, and its floating palette (13, layer 3) over part of it; a window
// of another application (21) over another part; Away (pid 73) with its
// window 41 on another Space, where its hit test answers its menu bar and
// the off-screen untitled window 42 stands in for that menu bar over the
// whole desktop; the active application Front (pid 71) with window 31
// elsewhere. Observed as "g".
struct InspectedDesktop {
  platform::sim::Desktop& sim = platform::sim::shared();
  std::string draftId;
  std::string awayId;

  InspectedDesktop() {
    sim.reset();
    sim.setAccessibilityTrusted(true);
    sim.useVirtualClock(1000.0);
    sim.addApplication({.pid = 71,
                        .bundleIdentifier = "com.example.front",
                        .localizedName = "Front",
                        .launchDate = 1700000500,
                        .active = true,
                        .bundlePath = "/Applications/Front.app"});
    sim.addApplication({.pid = 70,
                        .bundleIdentifier = "com.example.notes",
                        .localizedName = "Notes",
                        .launchDate = 1700000000.123456789,
                        .bundlePath = "/Applications/Notes.app"});
    sim.addApplication({.pid = 72, .localizedName = "Other", .launchDate = 3});
    sim.addApplication({.pid = 73,
                        .localizedName = "Away",
                        .launchDate = 1699999999.987654321,
                        .bundlePath = "/Applications/Away.app"});
    sim.fileManager().setDirectory("/Applications/Notes.app/Contents/Frameworks", {});
    sim.fileManager().setDirectory("/Applications/Away.app/Contents/Frameworks", {});
    sim.addWindow({.number = 31, .pid = 71, .bounds = rect(700, 0, 300, 300), .title = "Front"});
    sim.addWindow({.number = 13, .pid = 70, .bounds = rect(150, 300, 120, 80), .title = "Palette", .layer = 3});
    sim.addWindow({.number = 21, .pid = 72, .bounds = rect(400, 150, 150, 100), .title = "Over"});
    sim.addWindow({.number = 11, .pid = 70, .bounds = rect(100, 100, 400, 300), .title = "Draft"});
    sim.addWindow({.number = 41, .pid = 73, .bounds = rect(150, 120, 300, 250), .title = "Away", .onScreen = false});
    sim.addWindow({.number = 42, .pid = 73, .bounds = rect(0, 0, 1000, 800), .title = "", .onScreen = false});

    ElementId front = window(71, rect(700, 0, 300, 300), "Front");
    ElementId frontApp = sim.applicationElement(71);
    sim.setAttribute(frontApp, "AXWindows", sim.values({front}));
    sim.setAttribute(frontApp, "AXFocusedWindow", sim.value(front));
    sim.setAttribute(sim.systemWideElement(), "AXFocusedApplication", sim.value(frontApp));

    ElementId draft = window(70, rect(100, 100, 400, 300), "Draft");
    ElementId button = sim.addElement(70);
    sim.setAttribute(button, "AXRole", "AXButton");
    sim.setAttribute(button, "AXPosition", platform::Point{120, 200});
    sim.setAttribute(button, "AXSize", platform::Size{80, 24});
    sim.setAttribute(button, "AXWindow", sim.value(draft));
    sim.setAttribute(button, "AXParent", sim.value(draft));
    sim.setAttribute(draft, "AXChildren", sim.values({button}));
    sim.setAttribute(sim.applicationElement(70), "AXWindows", sim.values({draft}));
    sim.addElementAt(rect(120, 200, 80, 24), button);
    sim.addElementAt(rect(100, 100, 400, 300), draft);

    ElementId away = window(73, rect(150, 120, 300, 250), "Away");
    ElementId awayApp = sim.applicationElement(73);
    sim.setAttribute(awayApp, "AXWindows", sim.values({away}));
    ElementId menuBar = sim.addElement(73);
    sim.setAttribute(menuBar, "AXRole", "AXMenuBar");
    sim.setAttribute(menuBar, "AXPosition", platform::Point{0, 0});
    sim.setAttribute(menuBar, "AXSize", platform::Size{1000, 25});
    sim.setAttribute(awayApp, "AXMenuBar", sim.value(menuBar));
    sim.addElementAt(rect(0, 0, 1000, 800), menuBar);

    Value observed = parsed(take(dp_observe(
        R"({"observationId":"g","scope":{"kind":"desktop"},"maxDepth":2,"maxElements":20,"maxStringCodeUnits":80,)"
        R"("treeBytes":20000})",
        1)));
    if (const Value* windows = observed.find("windows")) {
      for (const auto& w : windows->as_array()) {
        const Value* title = w.find("title");
        if (!title || !title->is_string()) continue;
        if (title->as_string() == "Draft") draftId = w.find("windowId")->as_string();
        if (title->as_string() == "Away") awayId = w.find("windowId")->as_string();
      }
    }
    EXPECT_FALSE(draftId.empty()) << written(observed);
    EXPECT_FALSE(awayId.empty()) << written(observed);
  }
  ~InspectedDesktop() {
    dp_release_observation("g");
    sim.reset();
  }

  ElementId window(pid_t pid, platform::Rect frame, const char* title) {
    ElementId id = sim.addElement(pid);
    sim.setAttribute(id, "AXRole", "AXWindow");
    sim.setAttribute(id, "AXTitle", title);
    sim.setAttribute(id, "AXPosition", frame.origin);
    sim.setAttribute(id, "AXSize", frame.size);
    return id;
  }
};

// What the host does: inspect the background window at the point, then
// post a press built from the values inspect reported, as JSON texts both
// ways. Posting must agree with the assessment: whatever it calls
// window-only is delivered, everything else is refused.
TEST(InspectionEntryPoints, PostingAgreesWithTheBackgroundAssessment) {
  InspectedDesktop desktop;
  for (const std::string& target : {desktop.draftId, desktop.awayId}) {
    SCOPED_TRACE(target);
    std::uint64_t id = 100;
    int windowOnly = 0;
    int refused = 0;
    int throughPlaceholder = 0;
    for (double x = 60; x < 560; x += 23.3) {
      for (double y = 60; y < 460; y += 21.7) {
        Value request =
            Object{{"observationId", "g"},     {"windowId", target},        {"point", Object{{"x", x}, {"y", y}}},
                   {"maxStringCodeUnits", 80}, {"backgroundPointer", true}, {"allowWindowOnly", true}};
        Value inspected = parsed(take(dp_inspect(written(request).c_str(), ++id)));
        const Value* facts = inspected.find("backgroundPointer");
        ASSERT_TRUE(facts && facts->is_object()) << written(inspected);
        Object press{{"type", "mouse"}, {"event", "down"}, {"x", x}, {"y", y}, {"agent", 1}, {"windowOnly", true}};
        for (const char* key : {"pid", "processStartedAt", "windowNumber", "menuBarPlaceholder"}) {
          if (!facts->find(key)->is_null()) press.insert_or_assign(key, *facts->find(key));
        }
        std::string answer = take(dp_post_input(written(press).c_str()));
        if (facts->find("windowOnly")->as_bool()) {
          ++windowOnly;
          if (!facts->find("menuBarPlaceholder")->is_null()) ++throughPlaceholder;
          EXPECT_EQ(answer, R"({"outcome":"ok"})") << x << "," << y << " " << written(*facts);
        } else {
          ++refused;
          EXPECT_NE(answer, R"({"outcome":"ok"})") << x << "," << y << " " << written(*facts);
        }
      }
    }
    // The grid covers both verdicts, and the window on another Space is
    // reached through its menu-bar stand-in.
    EXPECT_GT(windowOnly, 50);
    EXPECT_GT(refused, 50);
    EXPECT_EQ(throughPlaceholder, target == desktop.awayId ? windowOnly : 0);
  }
}

TEST(InspectionEntryPoints, AnswersAndFinishesEveryRequest) {
  InspectedDesktop desktop;
  const std::string malformedInspect =
      R"({"outcome":"failed","code":"internal","message":"Malformed inspect request"})";
  const std::string malformedSubtree =
      R"({"outcome":"failed","code":"internal","message":"Malformed subtree request"})";
  for (const char* text :
       {static_cast<const char*>(nullptr), "", "{", R"({"observationId":"g","maxStringCodeUnits":0})",
        R"({"observationId":"g","activation":{"type":"key","keyCode":36,"down":true}})"}) {
    EXPECT_EQ(take(dp_inspect(text, 3)), malformedInspect) << (text ? text : "(null)");
  }
  for (const char* text : {static_cast<const char*>(nullptr), "[]",
                           R"({"observationId":"g","index":0,"maxElements":0,"maxDepth":1,"maxStringCodeUnits":1})",
                           R"({"observationId":"g","index":0,"maxElements":1,"maxDepth":0,"maxStringCodeUnits":1})",
                           R"({"observationId":"g","index":0,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":0})"}) {
    EXPECT_EQ(take(dp_subtree(text, 3)), malformedSubtree) << (text ? text : "(null)");
  }

  const char* inspect = R"({"observationId":"g","maxStringCodeUnits":80})";
  const char* subtree = R"({"observationId":"g","index":0,"maxElements":5,"maxDepth":2,"maxStringCodeUnits":80})";
  EXPECT_EQ(take(dp_inspect(inspect, 4)).substr(0, 15), R"({"outcome":"ok")");
  EXPECT_EQ(take(dp_subtree(subtree, 4)).substr(0, 30), R"({"outcome":"ok","present":true)");
  // A cancellation of an id is forgotten once a request under it ends, also
  // one that did not decode.
  for (auto* entry : {dp_inspect, dp_subtree}) {
    dp_cancel(5);
    EXPECT_EQ(take(entry("junk", 5)).substr(0, 20), R"({"outcome":"failed",)");
    EXPECT_EQ(take(entry(entry == dp_inspect ? inspect : subtree, 5)).substr(0, 15), R"({"outcome":"ok")");
    dp_cancel(5);
    EXPECT_EQ(take(entry(entry == dp_inspect ? inspect : subtree, 5)), R"({"outcome":"cancelled"})");
    EXPECT_EQ(take(entry(entry == dp_inspect ? inspect : subtree, 5)).substr(0, 15), R"({"outcome":"ok")");
  }
}

}  // namespace
}  // namespace deskpilot::testing
