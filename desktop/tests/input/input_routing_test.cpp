#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "input/agent_tag.hpp"
#include "input/input_routing.hpp"
#include "input/pointer_target.hpp"
#include "input/runs_chromium.hpp"
#include "input_scene.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using testing::describe;
using testing::InputScene;

// A record of agent 3, with `fields` inside the braces.
std::string record(const std::string& fields) { return "{" + fields + R"(,"agent":3})"; }
std::string notes(const std::string& fields) {
  return record(fields + R"(,"pid":501,"processStartedAt":)" + testing::kNotesStart);
}
std::string notesWindow(const std::string& fields) { return notes(fields + R"(,"windowNumber":11)"); }
std::string browserWindow(const std::string& fields) {
  return record(fields + R"(,"pid":502,"processStartedAt":)" + testing::kBrowserStart + R"(,"windowNumber":31)");
}

const std::string kOk = R"({"outcome":"ok"})";
std::string failure(std::string_view message) {
  return R"({"outcome":"failed","code":"internal","message":")" + std::string(message) + "\"}";
}

struct RouteCase {
  const char* name;
  std::string request;
  std::string envelope;
  std::vector<std::string> posts;  // describe() of each posted event, in order
  std::function<void(InputScene&)> prepare = nullptr;
};

void takeSymbol(InputScene& s, const char* name) { s.sim.dynamicLoader().setSymbolAvailable(name, false); }

const std::vector<RouteCase>& routeCases() {
  static const std::vector<RouteCase> cases = {
      // The whole system.
      {"system-wide key", record(R"("type":"key","keyCode":0,"down":true)"), kOk, {"tap 0 type 10 at 0,0"}},
      {"system-wide click, processStartedAt not looked at",
       record(R"("type":"mouse","event":"down","x":5,"y":6,"processStartedAt":1)"),
       kOk,
       {"tap 0 type 1 at 5,6"}},
      {"unknown type to an app", notes(R"("type":"swipe")"), failure(kOnlyKnownEventsToAnApp), {}},
      {"unknown type system-wide", record(R"("type":"swipe")"), failure(kMalformedInputEvent), {}},
      {"text naming a window", notesWindow(R"("type":"text","text":"a")"), failure(kOnlyPointerEventsNameAWindow), {}},
      {"text naming a window without pid",
       record(R"("type":"text","text":"a","windowNumber":5)"),
       failure(kOnlyPointerEventsNameAWindow),
       {}},
      {"mouse naming a window without pid",
       record(R"("type":"mouse","event":"down","windowNumber":5)"),
       failure(kOnlyPointerEventsNameAWindow),
       {}},
      {"key to an app without its start",
       record(R"("type":"key","keyCode":1,"down":true,"pid":501)"),
       failure(kMissingProcessIdentity),
       {}},
      // The process must be the one observed.
      {"press to a changed process",
       record(R"("type":"key","keyCode":1,"down":true,"pid":501,"processStartedAt":1700000000.2500002)"),
       failure(kInputProcessChanged),
       {}},
      {"key release to a changed process",
       record(R"("type":"key","keyCode":1,"down":false,"pid":501,"processStartedAt":1700000000)"),
       kOk,
       {}},
      {"mouse up to a gone process",
       record(R"("type":"mouse","event":"up","x":1,"y":1,"pid":777,"processStartedAt":1,"windowNumber":11)"),
       kOk,
       {}},
      {"key to the process", notes(R"("type":"key","keyCode":1,"down":true)"), kOk, {"pid 501 type 10 at 0,0"}},
      {"text to a Chromium app still goes the ordinary way",
       record(std::string(R"("type":"text","text":"hi","pid":502,"processStartedAt":)") + testing::kBrowserStart),
       kOk,
       {"pid 502 type 10 at 0,0", "pid 502 type 11 at 0,0"},
       [](InputScene& s) { takeSymbol(s, "SLEventPostToPid"); }},
      // Pointer events to a window.
      {"pointer without a window",
       notes(R"("type":"mouse","event":"down","x":120,"y":300)"),
       failure(kMissingPointerWindow),
       {}},
      {"press to a vanished window",
       notes(R"("type":"mouse","event":"down","x":120,"y":300,"windowNumber":99)"),
       failure(kPointerWindowChanged),
       {}},
      {"press to another app's window",
       notes(R"("type":"mouse","event":"down","x":380,"y":200,"windowNumber":21)"),
       failure(kPointerWindowChanged),
       {}},
      {"release to a vanished window goes to the process",
       notes(R"("type":"mouse","event":"up","x":120,"y":300,"windowNumber":99)"),
       kOk,
       {"pid 501 type 2 at 120,300"}},
      {"press to a hidden app",
       notesWindow(R"("type":"mouse","event":"down","x":120,"y":300)"),
       failure(kPointerWindowChanged),
       {},
       [](InputScene& s) { s.sim.setHidden(501, true); }},
      {"release to a hidden app goes without the window",
       notesWindow(R"("type":"mouse","event":"up","x":120,"y":300)"),
       kOk,
       {"pid 501 type 2 at 120,300"},
       [](InputScene& s) { s.sim.setHidden(501, true); }},
      {"press without coordinates",
       notesWindow(R"("type":"mouse","event":"down","x":120)"),
       failure(kMissingWindowCoordinates),
       {}},
      {"release without coordinates lands at the window's centre",
       notesWindow(R"("type":"mouse","event":"up")"),
       kOk,
       {"pid 501 type 2 at 300,250 window 11/11/11 target 501 local 200,150"}},
      {"press outside the window",
       notesWindow(R"("type":"mouse","event":"down","x":50,"y":50)"),
       failure(kPointNoLongerSafe),
       {}},
      {"press on the far edge is outside",
       notesWindow(R"("type":"mouse","event":"down","x":500,"y":300)"),
       failure(kPointNoLongerSafe),
       {}},
      {"release outside the window is bound to it",
       notesWindow(R"("type":"mouse","event":"up","x":50,"y":50)"),
       kOk,
       {"pid 501 type 2 at 50,50 window 11/11/11 target 501 local -50,-50"}},
      {"press in the title bar, window only",
       notesWindow(R"("type":"mouse","event":"down","x":120,"y":131,"windowOnly":true)"),
       failure(kPointNoLongerSafe),
       {}},
      {"press in the title bar",
       notesWindow(R"("type":"mouse","event":"down","x":120,"y":131,"clickState":1)"),
       kOk,
       {"pid 501 type 1 at 120,131 window 11/11/11 target 501 local 20,31"}},
      {"press below the title bar, window only",
       notesWindow(R"("type":"mouse","event":"down","x":120,"y":132,"windowOnly":true)"),
       kOk,
       {"pid 501 type 1 at 120,132 window 11/11/11 target 501 local 20,32"}},
      {"press under the app's own palette, window only",
       notesWindow(R"("type":"mouse","event":"down","x":200,"y":200,"windowOnly":true)"),
       failure(kPointNoLongerSafe),
       {}},
      {"press under the palette without window only",
       notesWindow(R"("type":"mouse","event":"down","x":200,"y":200)"),
       kOk,
       {"pid 501 type 1 at 200,200 window 11/11/11 target 501 local 100,100"}},
      {"press under another app's window, window only",
       notesWindow(R"("type":"mouse","event":"down","x":400,"y":200,"windowOnly":true)"),
       kOk,
       {"pid 501 type 1 at 400,200 window 11/11/11 target 501 local 300,100"}},
      {"press under the app's invisible window, window only",
       notesWindow(R"("type":"mouse","event":"down","x":320,"y":320,"windowOnly":true)"),
       kOk,
       {"pid 501 type 1 at 320,320 window 11/11/11 target 501 local 220,220"}},
      {"press under a cursor window of the app, window only",
       notesWindow(R"("type":"mouse","event":"down","x":200,"y":200,"windowOnly":true)"),
       kOk,
       {"pid 501 type 1 at 200,200 window 11/11/11 target 501 local 100,100"},
       [](InputScene& s) { s.cursors.replace({13}); }},
      {"press with secure input on, window only",
       notesWindow(R"("type":"mouse","event":"down","x":120,"y":300,"windowOnly":true)"),
       failure(kPointNoLongerSafe),
       {},
       [](InputScene& s) { s.sim.events().setSecureEventInput(true); }},
      {"scroll over the window",
       notesWindow(R"("type":"scroll","dy":-3,"x":120,"y":300)"),
       kOk,
       {"pid 501 type 22 at 120,300 window 11/11/11 target 501 local 20,200"}},
      {"window location left unset without its function",
       notesWindow(R"("type":"mouse","event":"down","x":120,"y":300)"),
       kOk,
       {"pid 501 type 1 at 120,300 window 11/11/11 target 501"},
       [](InputScene& s) { takeSymbol(s, "CGEventSetWindowLocation"); }},
      // Chromium applications take window-scoped pointer events through SkyLight only.
      {"Chromium app press",
       browserWindow(R"("type":"mouse","event":"down","x":10,"y":600)"),
       kOk,
       {"sky 502 type 1 at 10,600 window 31/31/31 target 502 local 10,100"}},
      {"Chromium app without SLEventPostToPid",
       browserWindow(R"("type":"mouse","event":"down","x":10,"y":600)"),
       failure(kTransportUnavailable),
       {},
       [](InputScene& s) { takeSymbol(s, "SLEventPostToPid"); }},
      {"Chromium app without CGEventSetWindowLocation",
       browserWindow(R"("type":"scroll","x":10,"y":600)"),
       failure(kTransportUnavailable),
       {},
       [](InputScene& s) { s.sim.dynamicLoader().setLibraryAvailable(platform::sim::kCoreGraphicsPath, false); }},
      {"Chromium app release whose window vanished",
       record(std::string(R"("type":"mouse","event":"up","x":1,"y":2,"pid":502,"windowNumber":99,)") +
              R"("processStartedAt":)" + testing::kBrowserStart),
       kOk,
       {"sky 502 type 2 at 1,2"}},
      {"an app without a bundle counts as Chromium",
       record(std::string(R"("type":"mouse","event":"down","x":700,"y":100,"pid":503,"windowNumber":41,)") +
              R"("processStartedAt":)" + testing::kToolStart),
       failure(kTransportUnavailable),
       {},
       [](InputScene& s) { takeSymbol(s, "SLEventPostToPid"); }},
      // Events are built last: a record that passes every check may still build nothing.
      {"agent 0 to a window",
       R"({"type":"mouse","event":"down","x":120,"y":300,"agent":0,"pid":501,)"
       R"("processStartedAt":1700000000.25,"windowNumber":11})",
       failure(kMalformedInputEvent),
       {}},
      {"click phase to a window",
       notesWindow(R"("type":"mouse","event":"click","x":120,"y":300)"),
       failure(kMalformedInputEvent),
       {}},
  };
  return cases;
}

TEST(InputRouting, EveryRouteAndCheckGivesItsEnvelopeAndItsEvents) {
  for (const RouteCase& c : routeCases()) {
    SCOPED_TRACE(c.name);
    InputScene scene;
    if (c.prepare) c.prepare(scene);
    auto decoded = decode<InputEvent>(c.request);
    ASSERT_TRUE(decoded) << c.request;
    EXPECT_EQ(support::json::write(post(scene.desk(), *decoded)).value(), c.envelope);
    auto posted = scene.posted();
    std::vector<std::string> described;
    for (const auto& p : posted) described.push_back(describe(p));
    EXPECT_EQ(described, c.posts);
    // Every event comes from agent 3's own source, made in this process.
    auto source = scene.agents->source(3);
    ASSERT_TRUE(source);
    for (const auto& p : posted) {
      EXPECT_EQ(p.event.field(platform::kCGEventSourceUserData), agentTag(3));
      EXPECT_EQ(p.event.field(platform::kCGEventSourceStateID), source->getSourceStateID());
      EXPECT_EQ(p.event.field(platform::kCGEventSourceUnixProcessID), getpid());
      EXPECT_TRUE(p.mainThread);
    }
  }
}

TEST(InputRouting, WithoutTrustNothingIsCheckedOrPosted) {
  InputScene scene;
  scene.sim.setAccessibilityTrusted(false);
  for (const std::string& request : {record(R"("type":"key","keyCode":0,"down":true)"), notes(R"("type":"swipe")")}) {
    EXPECT_EQ(support::json::write(post(scene.desk(), *decode<InputEvent>(request))).value(),
              R"({"outcome":"permission_missing","missing":["accessibility"]})");
  }
  EXPECT_TRUE(scene.posted().empty());
}

TEST(InputRouting, RunTimeSymbolsAreLookedUpOnceAndOnlyWhenNeeded) {
  InputScene scene;
  auto key = decode<InputEvent>(notes(R"("type":"key","keyCode":1,"down":true)"));
  auto press = decode<InputEvent>(browserWindow(R"("type":"mouse","event":"down","x":10,"y":600)"));
  EXPECT_EQ(support::json::write(post(scene.desk(), *key)).value(), kOk);
  EXPECT_TRUE(scene.sim.dynamicLoader().lookups().empty());
  // A lookup that failed stays failed, even once the symbol is there.
  takeSymbol(scene, "SLEventPostToPid");
  EXPECT_EQ(support::json::write(post(scene.desk(), *press)).value(), failure(kTransportUnavailable));
  scene.sim.dynamicLoader().setSymbolAvailable("SLEventPostToPid", true);
  EXPECT_EQ(support::json::write(post(scene.desk(), *press)).value(), failure(kTransportUnavailable));
  std::vector<std::string> lookups;
  for (const auto& l : scene.sim.dynamicLoader().lookups()) {
    lookups.push_back(l.function + " " + l.name + " " + std::to_string(l.mode));
  }
  EXPECT_EQ(lookups, (std::vector<std::string>{
                         "dlopen /System/Library/PrivateFrameworks/SkyLight.framework/SkyLight 5",
                         "dlsym SLEventPostToPid 0",
                     }));
}

TEST(PointerTarget, AnOffScreenUntitledPlaceholderIsDisregardedOnlyForAnOffScreenTarget) {
  InputScene scene;
  // Window 51 of Notes is on another Space; 52 is the placeholder over it.
  scene.window(52, 501, {{0, 500}, {300, 300}}, 1.0, false, "");
  scene.window(51, 501, {{0, 500}, {300, 300}}, 1.0, false, "Elsewhere");
  auto& ws = scene.sim.services().windowServer;
  auto& events = scene.sim.services().events;
  auto target = pointerWindow(ws, scene.cursors, 51, 501);
  ASSERT_TRUE(target);
  EXPECT_FALSE(pointerWindow(ws, scene.cursors, 51, 502));
  platform::Point point{100, 600};
  EXPECT_TRUE(clearPointerSurface(ws, events, scene.cursors, *target, point, 52));
  EXPECT_FALSE(clearPointerSurface(ws, events, scene.cursors, *target, point, std::nullopt));
  EXPECT_FALSE(clearPointerSurface(ws, events, scene.cursors, *target, point, 53));

  // The same placeholder blocks a target that is on screen.
  auto draft = pointerWindow(ws, scene.cursors, 11, 501);
  scene.window(54, 501, {{100, 100}, {400, 300}}, 1.0, false, "");
  EXPECT_FALSE(clearPointerSurface(ws, events, scene.cursors, *draft, {120, 300}, 54));

  scene.sim.setWindowListUnavailable(true);
  EXPECT_FALSE(clearPointerSurface(ws, events, scene.cursors, *target, point, 52));
  EXPECT_FALSE(pointerWindow(ws, scene.cursors, 51, 501));
  scene.sim.setWindowListUnavailable(false);
  scene.sim.clearWindows();
  EXPECT_TRUE(clearPointerSurface(ws, events, scene.cursors, *target, point, std::nullopt));
}

TEST(PointerTarget, OffScreenUntitledWindows) {
  using platform::CFValue;
  struct Case {
    CFValue::Dictionary entry;
    bool expected;
  };
  const Case cases[] = {
      {{{"kCGWindowLayer", 0}, {"kCGWindowName", ""}, {"kCGWindowIsOnscreen", false}}, true},
      {{{"kCGWindowLayer", 0}, {"kCGWindowName", ""}}, true},
      {{{"kCGWindowLayer", 0}, {"kCGWindowIsOnscreen", false}}, false},
      {{{"kCGWindowLayer", 0}, {"kCGWindowName", "Untitled"}, {"kCGWindowIsOnscreen", false}}, false},
      {{{"kCGWindowLayer", 0}, {"kCGWindowName", ""}, {"kCGWindowIsOnscreen", true}}, false},
      {{{"kCGWindowLayer", 3}, {"kCGWindowName", ""}, {"kCGWindowIsOnscreen", false}}, false},
      {{{"kCGWindowName", ""}, {"kCGWindowIsOnscreen", false}}, false},
      {{{"kCGWindowLayer", 0}, {"kCGWindowName", 0}, {"kCGWindowIsOnscreen", false}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOffScreenUntitledWindow(CFValue(c.entry)), c.expected);
}

TEST(PointerTarget, ChromiumIsRecognisedByItsFrameworkFolder) {
  InputScene scene;
  auto& files = scene.sim.services().fileManager;
  auto app = [](std::optional<std::string> bundle) {
    platform::RunningApplication a;
    a.bundlePath = std::move(bundle);
    return a;
  };
  scene.sim.fileManager().setDirectory("/Applications/Foo.app/Contents/Frameworks", {"Foo Framework.framework"});
  scene.sim.fileManager().setDirectory("/Applications/Bare.app/Contents/Frameworks", {"FooFramework.framework"});
  EXPECT_TRUE(runsChromium(files, app("/Applications/Foo.app")));
  EXPECT_FALSE(runsChromium(files, app("/Applications/Bare.app")));
  EXPECT_FALSE(runsChromium(files, app("/Applications/Unlisted.app")));
  EXPECT_TRUE(runsChromium(files, app(std::nullopt)));
}

}  // namespace
}  // namespace deskpilot
