#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inspect/background_pointer.hpp"
#include "live_check_scene.hpp"
#include "reading/window_list.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::sim::ElementId;
using support::json::Value;
using testing::InspectScene;
using testing::member;
using testing::rect;
using testing::ScriptedDesktop;

// The assessment of Notes' window "w11" (a background window) at a point.
Value assess(InspectScene& s, double x, double y, bool allowWindowOnly = true) {
  AXReader reader(s.sim, s.sim);
  return backgroundPointer(s.desk(), s.transport, reader, s.observation, "w11", 501, {x, y}, allowWindowOnly);
}

// The members that decide delivery, in one line.
std::string verdict(const Value& v) {
  return member(v, "hit") + " " + member(v, "hitWindowId") + " secure " + member(v, "secure") + " windowOnly " +
         member(v, "windowOnly");
}

TEST(BackgroundPointer, AllTenFactsOfAPlainControl) {
  InspectScene s;
  EXPECT_EQ(encodeText(assess(s, 130, 210)),
            R"({"hit":{"status":"ok","chain":[2,0,null]},"hitWindowId":"w11","secure":false,"windowOnly":true,)"
            R"("pid":501,"menuBarPlaceholder":null,"windowNumber":11,"processStartedAt":1700000000.1234567,)"
            R"("chromium":false,"transportAvailable":true})");
  // Without leave for window-only delivery, whatever the point.
  EXPECT_EQ(verdict(assess(s, 130, 210, false)),
            R"({"status":"ok","chain":[2,0,null]} "w11" secure false windowOnly false)");
}

TEST(BackgroundPointer, WhatTheApplicationHitsAndWhetherThePointIsClear) {
  struct Case {
    const char* what;
    double x, y;
    std::function<void(InspectScene&)> script;
    const char* verdict;
  };
  const Case cases[] = {
      {"inside the title bar", 300, 131.5, nullptr,
       R"({"status":"ok","chain":[0,null]} null secure false windowOnly false)"},
      {"just below the title bar", 300, 132, nullptr,
       R"({"status":"ok","chain":[0,null]} "w11" secure false windowOnly true)"},
      {"a secure text field", 130, 160,
       [](InspectScene& s) { s.sim.setAttribute(s.field, "AXSubrole", "AXSecureTextField"); },
       R"({"status":"ok","chain":[1,0,null]} "w11" secure true windowOnly true)"},
      {"a sheet that the observation records as a window of its own", 130, 160,
       [](InspectScene& s) {
         ElementId sheet = s.element(501, "AXSheet");
         s.observation.windows["w12"] = s.sim.reference(sheet);
         s.sim.setAttribute(s.field, "AXWindow", s.sim.value(sheet));
       },
       R"({"status":"ok","chain":[1,0,null]} "w12" secure false windowOnly false)"},
      {"another window of the application over the point", 130, 210,
       [](InspectScene& s) {
         s.windowList({{.number = 13, .pid = 501, .bounds = rect(120, 190, 50, 50), .layer = 3},
                       {.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft"}});
       },
       R"({"status":"ok","chain":[2,0,null]} "w11" secure false windowOnly false)"},
      {"a window of another application over the point", 130, 210,
       [](InspectScene& s) {
         s.windowList({{.number = 13, .pid = 502, .bounds = rect(120, 190, 50, 50)},
                       {.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft"}});
       },
       R"({"status":"ok","chain":[2,0,null]} "w11" secure false windowOnly true)"},
      {"secure input on", 130, 210, [](InspectScene& s) { s.sim.events().setSecureEventInput(true); },
       R"({"status":"ok","chain":[2,0,null]} "w11" secure false windowOnly false)"},
      {"outside the window, where the application finds nothing", 50, 50, nullptr,
       R"({"status":"none"} null secure false windowOnly false)"},
      {"an application that does not answer", 130, 210,
       [](InspectScene& s) { s.sim.setElementError(s.notes, AXError::CannotComplete); },
       R"({"status":"unavailable"} "w11" secure false windowOnly true)"},
      {"an element whose window attributes cannot be read", 130, 210,
       [](InspectScene& s) { s.sim.setElementError(s.button, AXError::CannotComplete); },
       R"({"status":"ok","chain":[2]} "w11" secure false windowOnly true)"},
  };
  for (const auto& c : cases) {
    auto s = std::make_unique<InspectScene>();
    if (c.script) c.script(*s);
    EXPECT_EQ(verdict(assess(*s, c.x, c.y)), c.verdict) << c.what;
  }
}

TEST(BackgroundPointer, AWindowThatIsGone) {
  InspectScene s;
  s.sim.removeWindow(11);
  Value v = assess(s, 130, 210);
  EXPECT_EQ(member(v, "windowNumber"), "null");
  EXPECT_EQ(member(v, "windowOnly"), "false");
  EXPECT_EQ(member(v, "hitWindowId"), R"("w11")");
}

TEST(BackgroundPointer, TransportOfChromiumApplications) {
  struct Case {
    const char* what;
    std::function<void(InspectScene&)> script;
    bool symbols;
    const char* facts;  // chromium, transportAvailable, processStartedAt
  };
  auto chromiumNotes = [](InspectScene& s) {
    s.sim.fileManager().setDirectory("/Applications/Notes.app/Contents/Frameworks", {"Notes Framework.framework"});
  };
  const Case cases[] = {
      {"an ordinary application", nullptr, true, "false true 1700000000.1234567"},
      {"an ordinary application, no run-time symbols", nullptr, false, "false true 1700000000.1234567"},
      {"a Chromium application", chromiumNotes, true, "true true 1700000000.1234567"},
      {"a Chromium application, no run-time symbols", chromiumNotes, false, "true false 1700000000.1234567"},
      {"an application that quit", [](InspectScene& s) { s.sim.terminateApplication(501); }, true, "true true null"},
      {"an application that quit, no run-time symbols", [](InspectScene& s) { s.sim.terminateApplication(501); }, false,
       "true false null"},
  };
  for (const auto& c : cases) {
    auto s = std::make_unique<InspectScene>();
    if (c.script) c.script(*s);
    if (!c.symbols) s->sim.dynamicLoader().setSymbolAvailable("SLEventPostToPid", false);
    Value v = assess(*s, 130, 210);
    EXPECT_EQ(member(v, "chromium") + " " + member(v, "transportAvailable") + " " + member(v, "processStartedAt"),
              c.facts)
        << c.what;
  }
}

// Notes' window 11 on another Space: off screen, where the application's hit
// test answers its menu bar (at the top of the screen) and the off-screen
// untitled window 12 stands in for that menu bar over the point.
struct OffSpace : ScriptedDesktop {
  WindowPointerTransport transport{sim.services().dynamicLoader};
  ElementId notes = 0;
  ElementId menuBar = 0;
  ElementId draft = 0;
  Observation observation;

  OffSpace() {
    sim.addApplication({.pid = 501, .localizedName = "Notes", .launchDate = 5, .bundlePath = "/Applications/N.app"});
    sim.fileManager().setDirectory("/Applications/N.app/Contents/Frameworks", {});
    sim.addWindow({.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft", .onScreen = false});
    sim.addWindow({.number = 12, .pid = 501, .bounds = rect(0, 0, 1440, 900), .title = "", .onScreen = false});
    notes = sim.applicationElement(501);
    menuBar = element(501, "AXMenuBar", {{"AXPosition", platform::Point{0, 0}}, {"AXSize", platform::Size{1440, 25}}});
    sim.setAttribute(notes, "AXMenuBar", sim.value(menuBar));
    sim.addElementAt(rect(0, 0, 1440, 900), menuBar);
    draft = window(501, rect(100, 100, 400, 300), "Draft");
    axWindows(501, {draft});
    observation.windows = {{"w11", sim.reference(draft)}};
    observation.pids = {{"w11", 501}};
  }

  std::optional<std::uint32_t> placeholder(platform::Point point = {200, 250}) {
    AXReader reader(sim, sim);
    OnScreenWindow target{11, 501, Rect{100, 100, 400, 300}, "Draft"};
    return offSpaceMenuBarPlaceholder(desk(), reader, sim.reference(notes), sim.reference(menuBar), target, point);
  }
};

TEST(OffSpaceMenuBarPlaceholder, TheOneStandInWindowOrNothing) {
  struct Case {
    const char* what;
    std::function<void(OffSpace&)> script;
    std::optional<std::uint32_t> expected;
  };
  auto axWindowAt = [](platform::Rect frame) {
    return [frame](OffSpace& d) { d.axWindows(501, {d.draft, d.window(501, frame, "Other")}); };
  };
  const Case cases[] = {
      {"the target alone among the application's windows", nullptr, 12},
      {"its windows elsewhere", axWindowAt(rect(900, 500, 100, 100)), 12},
      {"the target only as the main window",
       [](OffSpace& d) {
         d.axWindows(501, {});
         d.sim.setAttribute(d.notes, "AXMainWindow", d.sim.value(d.draft));
       },
       12},
      {"a second window of the target's frame", axWindowAt(rect(100.5, 99.5, 400, 301)), std::nullopt},
      {"a window of the placeholder's frame", axWindowAt(rect(0, 0, 1440, 900)), std::nullopt},
      {"17 windows",
       [](OffSpace& d) {
         std::vector<ElementId> many{d.draft};
         for (int i = 0; i < 16; ++i) many.push_back(d.window(501, rect(900, 500, 10, 10), "Other"));
         d.axWindows(501, many);
       },
       std::nullopt},
      {"16 windows",
       [](OffSpace& d) {
         std::vector<ElementId> many{d.draft};
         for (int i = 0; i < 15; ++i) many.push_back(d.window(501, rect(900, 500, 10, 10), "Other"));
         d.axWindows(501, many);
       },
       12},
      {"no window of the target's frame", [](OffSpace& d) { d.axWindows(501, {}); }, std::nullopt},
      {"another window over the point", axWindowAt(rect(150, 200, 100, 100)), std::nullopt},
      {"a window without a frame",
       [](OffSpace& d) {
         ElementId bare = d.element(501, "AXWindow");
         d.axWindows(501, {d.draft, bare});
       },
       std::nullopt},
      {"the target on screen",
       [](OffSpace& d) {
         d.windowList({{.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft"},
                       {.number = 12, .pid = 501, .bounds = rect(0, 0, 1440, 900), .title = "", .onScreen = false}});
       },
       std::nullopt},
      {"a hit that is not the menu bar",
       [](OffSpace& d) { d.sim.setAttribute(d.notes, "AXMenuBar", d.sim.value(d.draft)); }, std::nullopt},
      {"a menu bar over the point",
       [](OffSpace& d) {
         d.sim.setAttribute(d.menuBar, "AXSize", platform::Size{1440, 300});
       },
       std::nullopt},
      {"no stand-in window",
       [](OffSpace& d) {
         d.windowList(
             {{.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft", .onScreen = false}});
       },
       std::nullopt},
      {"two stand-in windows",
       [](OffSpace& d) {
         d.sim.addWindow({.number = 13, .pid = 501, .bounds = rect(0, 0, 800, 800), .title = "", .onScreen = false});
       },
       std::nullopt},
      {"a titled window is no stand-in",
       [](OffSpace& d) {
         d.windowList(
             {{.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft", .onScreen = false},
              {.number = 12, .pid = 501, .bounds = rect(0, 0, 1440, 900), .title = "M", .onScreen = false}});
       },
       std::nullopt},
      {"a stand-in of another application",
       [](OffSpace& d) {
         d.windowList(
             {{.number = 11, .pid = 501, .bounds = rect(100, 100, 400, 300), .title = "Draft", .onScreen = false},
              {.number = 12, .pid = 502, .bounds = rect(0, 0, 1440, 900), .title = "", .onScreen = false}});
       },
       std::nullopt},
      {"windows that cannot be counted",
       [](OffSpace& d) { d.sim.setAttributeError(d.notes, "AXWindows", AXError::CannotComplete); }, std::nullopt},
      {"an application too slow for the search", [](OffSpace& d) { d.sim.setDelay(d.notes, 0.2); }, std::nullopt},
  };
  for (const auto& c : cases) {
    auto d = std::make_unique<OffSpace>();
    if (c.script) c.script(*d);
    EXPECT_EQ(d->placeholder(), c.expected) << c.what;
  }
}

// The search stays within its 0.35 s, each call within 0.12 s.
TEST(OffSpaceMenuBarPlaceholder, TheSearchIsBounded) {
  OffSpace d;
  std::vector<ElementId> windows{d.draft};
  for (int i = 0; i < 15; ++i) windows.push_back(d.window(501, rect(900, 500, 10, 10), "Other"));
  d.axWindows(501, windows);
  for (ElementId w : windows) d.sim.setDelay(w, 0.05);
  d.sim.clearCalls();
  double start = d.sim.systemUptime();
  EXPECT_EQ(d.placeholder(), std::nullopt);
  for (const auto& call : d.sim.calls()) {
    if (call.function == "AXUIElementSetMessagingTimeout") continue;
    if (call.element == d.notes && call.attribute == "AXMenuBar") continue;
    if (call.element == d.menuBar) continue;
    EXPECT_LE(call.timeout, 0.12) << call.function << " " << call.attribute;
    EXPECT_LT(call.uptime, start + 0.35) << call.function << " " << call.attribute;
  }
}

// With the stand-in found, the point counts as clear although the stand-in
// covers it, and the assessment hands its number over.
TEST(OffSpaceMenuBarPlaceholder, TheAssessmentReportsItAndDeliversThroughIt) {
  OffSpace d;
  AXReader reader(d.sim, d.sim);
  Value v = backgroundPointer(d.desk(), d.transport, reader, d.observation, "w11", 501, {200, 250}, true);
  EXPECT_EQ(member(v, "hit"), R"({"status":"ok","chain":[null]})");
  EXPECT_EQ(member(v, "menuBarPlaceholder"), "12");
  EXPECT_EQ(member(v, "windowOnly"), "true");
  EXPECT_EQ(member(v, "hitWindowId"), R"("w11")");
  d.sim.addWindow({.number = 13, .pid = 501, .bounds = rect(0, 0, 800, 800), .title = "", .onScreen = false});
  v = backgroundPointer(d.desk(), d.transport, reader, d.observation, "w11", 501, {200, 250}, true);
  EXPECT_EQ(member(v, "menuBarPlaceholder"), "null");
  EXPECT_EQ(member(v, "windowOnly"), "false");
}

}  // namespace
}  // namespace deskpilot
