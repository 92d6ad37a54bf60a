#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "observe_scenario.hpp"
#include "support/json/writer.hpp"
#include "test_support/files.hpp"

namespace deskpilot {
namespace {

using support::json::Value;
using testing::ObserveScenario;
using testing::rect;

std::string text(const Value& v) { return support::json::write(v).value(); }

std::string golden(const std::string& name) {
  std::string t = test_support::read_file(std::string(PROJECT_SOURCE_DIR) + "/desktop/tests/observe/data/" + name);
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

std::vector<std::string> windowIds(const Value& result) {
  std::vector<std::string> ids;
  for (const auto& w : result.find("windows")->as_array()) ids.push_back(w.find("windowId")->as_string());
  return ids;
}

std::string reason(const Value& result) {
  const Value* r = result.find("accessibility")->find("reason");
  return r ? r->as_string() : "";
}

const Value* windowRecord(const Value& result, const std::string& id) {
  for (const auto& w : result.find("windows")->as_array()) {
    if (w.find("windowId")->as_string() == id) return &w;
  }
  return nullptr;
}

TEST(Observe, GoldenDesktopThenWindowOfDepthOne) {
  ObserveScenario s;
  EXPECT_EQ(text(s.observe(ObserveScenario::request("desktop"), 1)), golden("observe_desktop.json"));
  auto r = ObserveScenario::request("window", "w11", "o2");
  r.maxDepth = 1;
  EXPECT_EQ(text(s.observe(r, 2)), golden("observe_window_depth1.json"));

  auto stored = s.registry->observation("o1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->refs.size(), 6u);
  EXPECT_TRUE(stored->windows.contains("w11"));
  EXPECT_FALSE(stored->windows.contains("w21"));  // no accessibility window
  EXPECT_EQ(stored->pids.at("ax7"), 105);
  ASSERT_TRUE(stored->processStarts.contains(101));
  EXPECT_EQ(stored->processStarts.at(101).seconds, 1700000000u);
  ASSERT_TRUE(stored->focused);
  EXPECT_EQ(*stored->focused, s.sim.reference(s.nameField));
  EXPECT_TRUE(stored->appFocused.empty());  // not asked for the whole desktop
  EXPECT_EQ(s.registry->observation("o2")->appFocused.count("w11"), 1u);
}

TEST(Observe, ThreeObservationsInARowKeepTheWindowIds) {
  ObserveScenario s;
  auto first = s.observe(ObserveScenario::request("desktop"), 1);
  for (std::uint64_t id = 2; id <= 3; ++id) {
    s.sim.advanceClock(0.5);
    auto again = s.observe(ObserveScenario::request("desktop"), id);
    EXPECT_EQ(windowIds(again), windowIds(first));
    EXPECT_EQ(reason(again), reason(first));
    EXPECT_EQ(text(*again.find("elements")), text(*first.find("elements")));
  }
  EXPECT_EQ(windowIds(first),
            (std::vector<std::string>{"w11", "w21", "w41", "w42", "w51", "w31", "w61", "ax5", "ax6", "ax7"}));
}

TEST(Observe, ElementLimits) {
  struct Case {
    std::int64_t maxElements, maxDepth, treeBytes;
    std::size_t elements;
    bool truncated;
  } cases[] = {
      {100, 8, 100000, 6, false}, {0, 8, 100000, 0, true},
      {2, 8, 100000, 2, true},    {100, 0, 100000, 0, true},  // neither window controls nor menu-bar items
      {100, 8, 10, 0, true},                                  // the window list alone passes the allowance
  };
  for (const auto& c : cases) {
    ObserveScenario s;
    auto r = ObserveScenario::request("desktop");
    r.maxElements = c.maxElements;
    r.maxDepth = c.maxDepth;
    r.treeBytes = c.treeBytes;
    auto result = s.observe(r, 1);
    const auto& elements = result.find("elements")->as_array();
    EXPECT_EQ(elements.size(), c.elements) << c.maxElements << " " << c.maxDepth << " " << c.treeBytes;
    EXPECT_EQ(result.find("truncated")->as_bool(), c.truncated) << c.maxElements << " " << c.maxDepth;
    EXPECT_EQ(s.registry->observation("o1")->refs.size(), elements.size());
  }
}

TEST(Observe, ExtremeLimitsAreServedWithoutOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t maxElements : {kMax, kMin}) {
    ObserveScenario s;
    auto r = ObserveScenario::request("desktop");
    r.maxElements = maxElements;
    r.maxDepth = kMax;
    r.maxStringCodeUnits = kMax;
    r.treeBytes = kMax;
    auto result = s.observe(r, 1);
    EXPECT_EQ(result.find("elements")->as_array().size(), maxElements > 0 ? 6u : 0u);
  }
}

TEST(Observe, AnElementPastTheByteAllowanceIsLeftOutAndItsParentSaysSo) {
  // The smallest allowance that admits the label (the fifth element, child
  // of the group); one byte less leaves it out.
  auto r = ObserveScenario::request("desktop", std::nullopt, "o2");
  std::int64_t low = 0, high = 100000;
  while (low + 1 < high) {
    std::int64_t mid = (low + high) / 2;
    r.treeBytes = mid;
    ObserveScenario probe;
    auto result = probe.observe(r, 1);
    (result.find("elements")->as_array().size() >= 5 ? high : low) = mid;
  }
  r.treeBytes = high - 1;
  ObserveScenario s2;
  auto result = s2.observe(r, 1);
  const auto& elements = result.find("elements")->as_array();
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_TRUE(elements[2].find("childrenTruncated")->as_bool());  // the group lost its label
  EXPECT_TRUE(result.find("truncated")->as_bool());
}

TEST(Observe, WindowScopeNamedByAnAliasReportsTheCallersId) {
  ObserveScenario s;
  s.observe(ObserveScenario::request("desktop"), 1);  // the minimized document becomes ax7
  // Restored on screen, the window server now shows it as w52.
  s.sim.setAttribute(s.minimizedWindow, "AXMinimized", false);
  s.sim.addWindow({.number = 52, .pid = 105, .bounds = rect(0, 0, 300, 300), .title = "Minimized doc"});
  auto desktop = s.observe(ObserveScenario::request("desktop"), 2);
  EXPECT_TRUE(windowRecord(desktop, "ax7"));
  EXPECT_FALSE(windowRecord(desktop, "w52"));

  auto scoped = s.observe(ObserveScenario::request("window", "w52", "o2"), 3);
  EXPECT_EQ(windowIds(scoped), std::vector<std::string>{"w52"});
  EXPECT_EQ(s.registry->observation("o2")->pids.count("w52"), 1u);
}

TEST(Observe, MinimizedWindowIsReadWhenTheWindowScopeNamesIt) {
  ObserveScenario s;
  s.observe(ObserveScenario::request("desktop"), 1);
  auto button = s.element(105, "AXButton", {{"AXTitle", "Restore"}});
  s.children(s.minimizedWindow, {button});
  auto scoped = s.observe(ObserveScenario::request("window", "ax7", "o2"), 2);
  EXPECT_EQ(windowIds(scoped), std::vector<std::string>{"ax7"});
  EXPECT_TRUE(windowRecord(scoped, "ax7")->find("minimized")->as_bool());
  ASSERT_EQ(scoped.find("elements")->as_array().size(), 1u);
  EXPECT_EQ(reason(scoped), "");
}

TEST(Observe, WindowScopeWithoutAWindowIdListsNothing) {
  ObserveScenario s;
  auto result = s.observe(ObserveScenario::request("window"), 1);
  EXPECT_TRUE(windowIds(result).empty());
}

TEST(Observe, ForegroundWindowScope) {
  ObserveScenario s;
  auto result = s.observe(ObserveScenario::request("foreground_window"), 1);
  EXPECT_EQ(windowIds(result), std::vector<std::string>{"w11"});
  EXPECT_EQ(result.find("foregroundWindowId")->as_string(), "w11");

  // Focus on one of two windows that share frame and title: nothing is listed.
  s.sim.setAttribute(s.sim.systemWideElement(), "AXFocusedApplication", s.sim.value(s.sim.applicationElement(104)));
  s.sim.setAttribute(s.sim.applicationElement(104), "AXFocusedWindow", s.sim.value(s.twinA));
  auto ambiguous = s.observe(ObserveScenario::request("foreground_window"), 2);
  EXPECT_TRUE(windowIds(ambiguous).empty());
  EXPECT_TRUE(ambiguous.find("foregroundWindowId")->is_null());
  EXPECT_EQ(reason(ambiguous), "The foreground window shares its frame and title with another window of its app");
}

TEST(Observe, SameFrameDifferentTitlesAreMatchedByTitle) {
  ObserveScenario s;
  s.sim.setAttribute(s.twinB, "AXTitle", "Other");
  s.serverWindows("Other");
  auto result = s.observe(ObserveScenario::request("desktop"), 1);
  EXPECT_TRUE(windowRecord(result, "w41"));
  EXPECT_TRUE(windowRecord(result, "w42"));
  EXPECT_EQ(s.registry->windowRef("w42", 104), s.sim.reference(s.twinB));
  EXPECT_EQ(reason(result).find("share a frame"), std::string::npos);
}

TEST(Observe, AMatchedWindowKeepsItsIdentityWhenAnotherOpensOnTop) {
  ObserveScenario s;
  s.observe(ObserveScenario::request("desktop"), 1);
  auto copy = s.window(105, rect(50, 650, 200, 100), "Palette");
  s.axWindows(105, {s.paletteWindow, copy, s.minimizedWindow});
  s.sim.addWindow({.number = 53, .pid = 105, .bounds = rect(50, 650, 200, 100), .title = "Palette"});
  auto result = s.observe(ObserveScenario::request("desktop"), 2);
  EXPECT_EQ(s.registry->windowRef("w51", 105), s.sim.reference(s.paletteWindow));
  EXPECT_TRUE(windowRecord(result, "w53"));
  EXPECT_NE(reason(result).find("Windows of one app share a frame and title"), std::string::npos);
}

TEST(Observe, PrivateSafariWindowOnAnotherSpaceIsMatchedByItsLongerTitle) {
  ObserveScenario s;
  s.sim.setAttribute(s.safariWindow, "AXTitle", "Docs, Private Browsing");
  s.sim.setAttribute(s.safariWindow, "AXSize", platform::Size{1000, 700});
  auto result = s.observe(ObserveScenario::request("desktop"), 1);
  const Value* record = windowRecord(result, "w61");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->find("title")->as_string(), "Docs, Private Browsing");
  EXPECT_EQ(s.registry->windowRef("w61", 106), s.sim.reference(s.safariWindow));
}

TEST(Observe, UnmatchedWindowsAndApplicationsThatReportNoWindows) {
  ObserveScenario s;
  // A Notes window that its application does not report.
  s.sim.addWindow({.number = 12, .pid = 101, .bounds = rect(400, 400, 200, 200), .title = "Inspector"});
  // An application whose window list is empty while its document sits on
  // another Space: its main window stands in.
  s.sim.addApplication({.pid = 501, .bundleIdentifier = "com.example.away"});
  s.sim.addWindow({.number = 81, .pid = 501, .bounds = rect(0, 0, 640, 480), .title = "Away", .onScreen = false});
  auto away = s.window(501, rect(0, 0, 640, 480), "Away");
  s.axWindows(501, {});
  s.sim.setAttribute(s.sim.applicationElement(501), "AXMainWindow", s.sim.value(away));

  auto result = s.observe(ObserveScenario::request("desktop"), 1);
  ASSERT_TRUE(windowRecord(result, "w12"));
  EXPECT_NE(reason(result).find("A window has no matching accessibility window"), std::string::npos);
  EXPECT_FALSE(s.registry->observation("o1")->windows.contains("w12"));
  ASSERT_TRUE(windowRecord(result, "w81"));
  EXPECT_EQ(s.registry->windowRef("w81", 501), s.sim.reference(away));
}

TEST(Observe, OpenContextMenuIsListedAndFocusOutsideTheListIsKnownButNull) {
  ObserveScenario s;
  auto menu = s.element(101, "AXMenu", {{"AXVisible", true}});
  auto copy = s.element(101, "AXMenuItem", {{"AXTitle", "Copy"}});
  s.children(menu, {copy});
  s.sim.setAttribute(s.sim.applicationElement(101), "AXFocusedUIElement", s.sim.value(copy));
  auto elsewhere = s.element(101, "AXButton");
  s.sim.setAttribute(s.sim.systemWideElement(), "AXFocusedUIElement", s.sim.value(elsewhere));

  auto result = s.observe(ObserveScenario::request("desktop"), 1);
  const auto& elements = result.find("elements")->as_array();
  ASSERT_EQ(elements.size(), 8u);
  const Value& menuEntry = elements[5];  // after the menu bar, before its items
  EXPECT_EQ(menuEntry.find("facts")->find("role")->as_string(), "AXMenu");
  EXPECT_EQ(menuEntry.find("facts")->find("parentRole")->as_string(), "AXApplication");
  EXPECT_TRUE(menuEntry.find("parent")->is_null());
  EXPECT_EQ(elements[7].find("name")->as_string(), "Copy");
  EXPECT_EQ(elements[7].find("parent")->as_number().u, 5u);
  EXPECT_EQ(text(*result.find("focus")), R"({"status":"known","element":null})");
}

// A Safari window on another Space, observed through a "window" scope: its
// web content and its address field are recorded for the action side.
TEST(Observe, OffSpaceSafariWindowRecordsWebElementsAndTheAddressField) {
  ObserveScenario s;
  auto address = s.element(106, "AXTextField", {{"AXIdentifier", "WEB_BROWSER_ADDRESS_AND_SEARCH_FIELD"}});
  auto web = s.element(106, "AXWebArea");
  auto link = s.element(106, "AXLink", {{"AXTitle", "Home"}});
  auto search = s.element(106, "AXTextField", {{"AXIdentifier", "find"}});
  s.children(s.safariWindow, {address, web, search});
  s.children(web, {link});

  auto result = s.observe(ObserveScenario::request("window", "w61"), 1);
  EXPECT_EQ(windowIds(result), std::vector<std::string>{"w61"});
  EXPECT_TRUE(windowRecord(result, "w61")->find("offScreen")->as_bool());
  ASSERT_EQ(result.find("elements")->as_array().size(), 4u);  // address, web area, search field, link
  auto stored = s.registry->observation("o1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->offSpaceSafariAddressFields, (std::set<std::int64_t>{0}));
  EXPECT_EQ(stored->offSpaceSafariWebElements, (std::set<std::int64_t>{1, 3}));

  // On screen the same window is not marked.
  s.sim.clearWindows();
  s.sim.addWindow({.number = 62, .pid = 106, .bounds = rect(0, 0, 1000, 700), .title = "Docs"});
  s.observe(ObserveScenario::request("window", "w62", "o2"), 2);
  EXPECT_TRUE(s.registry->observation("o2")->offSpaceSafariWebElements.empty());
  EXPECT_TRUE(s.registry->observation("o2")->offSpaceSafariAddressFields.empty());
}

// An element without a role is left out with its subtree; a window whose
// children cannot be counted counts as unread.
TEST(Observe, SilentElementsAndSilentWindows) {
  ObserveScenario s;
  auto silent = s.sim.addElement(101);  // no "AXRole"
  auto hiddenBelow = s.element(101, "AXButton", {{"AXTitle", "Below"}});
  s.children(silent, {hiddenBelow});
  s.children(s.notesWindow, {s.saveButton, silent});
  auto result = s.observe(ObserveScenario::request("window", "w11"), 1);
  const auto& elements = result.find("elements")->as_array();
  ASSERT_EQ(elements.size(), 2u);  // the button and the "File" menu-bar item
  EXPECT_EQ(elements[0].find("name")->as_string(), "Save");
  EXPECT_EQ(elements[1].find("name")->as_string(), "File");
  EXPECT_EQ(text(*result.find("accessibility")), R"({"status":"partial","reason":"Some elements did not answer"})");

  s.sim.setAttributeError(s.notesWindow, "AXChildren", platform::AXError::Failure);
  auto unread = s.observe(ObserveScenario::request("window", "w11", "o2"), 2);
  ASSERT_EQ(unread.find("elements")->as_array().size(), 1u);  // only the menu-bar item
  EXPECT_TRUE(unread.find("truncated")->as_bool());
  EXPECT_EQ(text(*unread.find("accessibility")),
            R"({"status":"unavailable","reason":"A window's accessibility controls did not answer"})");
}

// Every platform call of whole observations (window lists, matching, the
// walk, menus, focus, pruning) is made without the registry lock.
TEST(Observe, NoPlatformCallIsMadeUnderTheRegistryLock) {
  ObserveScenario s;
  int calls = 0;
  int underLock = 0;
  s.sim.setCallHook([&](const platform::sim::CallRecord&) {
    ++calls;
    if (s.registry->lockHeldByThisThread()) ++underLock;
  });
  s.observe(ObserveScenario::request("desktop"), 1);
  s.observe(ObserveScenario::request("window", "w11", "o2"), 2);
  s.observe(ObserveScenario::request("window", "ax7", "o3"), 3);
  s.observe(ObserveScenario::request("foreground_window", std::nullopt, "o4"), 4);
  s.sim.setCallHook(nullptr);
  EXPECT_GT(calls, 100);
  EXPECT_EQ(underLock, 0);
}

// A Chrome window on another Space is woken by one role read of its
// application when a "window" scope names it; a desktop observation does not.
TEST(Observe, ChromeWindowOnAnotherSpaceIsWokenOnlyForAWindowScope) {
  ObserveScenario s;
  s.sim.addApplication({.pid = 107, .bundleIdentifier = "com.google.Chrome", .localizedName = "Chrome"});
  s.sim.addWindow({.number = 71, .pid = 107, .bounds = rect(0, 0, 900, 700), .title = "Tab", .onScreen = false});
  s.axWindows(107, {s.window(107, rect(0, 0, 900, 700), "Tab")});
  auto chrome = s.sim.applicationElement(107);
  auto wakeReads = [&] {
    int n = 0;
    for (const auto& c : s.sim.calls()) {
      if (c.element == chrome && c.function == "AXUIElementCopyAttributeValue" && c.attribute == "AXRole") {
        EXPECT_NEAR(c.timeout, 0.25, 1e-6);
        ++n;
      }
    }
    return n;
  };
  s.observe(ObserveScenario::request("desktop"), 1);
  EXPECT_EQ(wakeReads(), 0);
  s.sim.clearCalls();
  auto result = s.observe(ObserveScenario::request("window", "w71", "o2"), 2);
  EXPECT_EQ(windowIds(result), std::vector<std::string>{"w71"});
  EXPECT_EQ(wakeReads(), 1);
}

TEST(Observe, CancelledOrUntrusted) {
  ObserveScenario s;
  s.registry->cancel(7);
  EXPECT_EQ(text(deskpilot::observe(s.desk(), ObserveScenario::request("desktop"), 7)), R"({"outcome":"cancelled"})");
  EXPECT_FALSE(s.registry->observation("o1"));

  s.sim.setAccessibilityTrusted(false);
  EXPECT_EQ(text(deskpilot::observe(s.desk(), ObserveScenario::request("desktop"), 7)),
            R"({"outcome":"permission_missing","missing":["accessibility"]})");
}

TEST(Observe, CancellationDuringTheWalkStoresNothing) {
  ObserveScenario s;
  s.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.element == s.label) s.registry->cancel(5);
  });
  EXPECT_EQ(text(s.observe(ObserveScenario::request("desktop"), 5)), R"({"outcome":"cancelled"})");
  EXPECT_FALSE(s.registry->observation("o1"));
}

TEST(Observe, LongTitlesAreClipped) {
  ObserveScenario s;
  auto r = ObserveScenario::request("window", "w11");
  r.maxStringCodeUnits = 3;
  auto result = s.observe(r, 1);
  EXPECT_EQ(windowRecord(result, "w11")->find("title")->as_string(), "Dra");
  EXPECT_EQ(result.find("apps")->as_array()[0].find("appId")->as_string(), "com");
  EXPECT_TRUE(result.find("truncated")->as_bool());
}

TEST(Observe, EmptyDesktopIsAvailable) {
  testing::ScriptedDesktop d;
  auto result = deskpilot::observe(d.desk(), testing::ObserveScenario::request("desktop"), 1);
  EXPECT_EQ(text(result), R"({"outcome":"ok","apps":[],"windows":[],"elements":[],"foregroundWindowId":null,)"
                          R"("focus":{"status":"unavailable","reason":"No focused element was reported"},"pids":{},)"
                          R"("accessibility":{"status":"available"},"truncated":false})");
}

}  // namespace
}  // namespace deskpilot
