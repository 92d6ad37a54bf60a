#pragma once

// A scripted desktop of several applications for observation tests:
//   101 Notes       one on-screen window with controls, the menu bar, focus
//   102 Frozen      one on-screen window; the application never answers
//   103 Hidden      a hidden application with one window
//   104 Twins       two on-screen windows with the same frame and title
//   105 (no bundle) one on-screen window and a minimized one known only
//                   through accessibility
//   106 Safari      one window on another Space

#include <string>

#include "observe/observe.hpp"
#include "scripted_desktop.hpp"
#include "support/json/reader.hpp"
#include "support/json/writer.hpp"

namespace deskpilot::testing {

struct ObserveScenario : ScriptedDesktop {
  ElementId notesWindow{}, saveButton{}, nameField{}, group{}, label{}, menuBar{}, appleItem{}, fileItem{}, fileMenu{};
  ElementId paletteWindow{}, closeButton{}, minimizedWindow{};
  ElementId twinA{}, twinB{}, safariWindow{};

  ObserveScenario() {
    sim.addApplication({.pid = 101,
                        .bundleIdentifier = "com.example.notes",
                        .localizedName = "Notes",
                        .active = true,
                        .startTime = std::pair<std::uint64_t, std::uint64_t>{1700000000, 5}});
    sim.addApplication({.pid = 102, .bundleIdentifier = "com.example.frozen", .localizedName = "Frozen"});
    sim.addApplication(
        {.pid = 103, .bundleIdentifier = "com.example.hidden", .localizedName = "Hidden", .hidden = true});
    sim.addApplication({.pid = 104, .bundleIdentifier = "com.example.twins", .localizedName = "Twins"});
    sim.addApplication({.pid = 105, .localizedName = "Tool"});
    sim.addApplication({.pid = 106, .bundleIdentifier = "com.apple.Safari", .localizedName = "Safari"});

    serverWindows("Untitled");

    // Notes: a window with a button, a text field and a group holding a label.
    notesWindow = window(101, rect(0, 0, 800, 600), "Draft");
    saveButton = element(101, "AXButton",
                         {{"AXTitle", "Save"},
                          {"AXEnabled", true},
                          {"AXPosition", platform::Point{10, 10}},
                          {"AXSize", platform::Size{80, 24}}});
    sim.setActions(saveButton, {"AXPress"});
    nameField =
        element(101, "AXTextField",
                {{"AXDescription", "Name"}, {"AXNumberOfCharacters", 5}, {"AXFocused", true}, {"AXEnabled", true}});
    sim.setAttribute(nameField, "AXValue", "hello", true);
    group = element(101, "AXGroup");
    label = element(101, "AXStaticText", {{"AXValue", "Ready"}});
    children(notesWindow, {saveButton, nameField, group});
    children(group, {label});
    axWindows(101, {notesWindow});
    ElementId notesApp = sim.applicationElement(101);
    sim.setAttribute(notesApp, "AXFocusedWindow", sim.value(notesWindow));
    sim.setAttribute(notesApp, "AXMainWindow", sim.value(notesWindow));
    sim.setAttribute(notesApp, "AXFocusedUIElement", sim.value(nameField));
    menuBar = element(101, "AXMenuBar");
    appleItem = element(101, "AXMenuBarItem", {{"AXTitle", "Apple"}});
    fileItem = element(101, "AXMenuBarItem", {{"AXTitle", "File"}});
    children(menuBar, {appleItem, fileItem});
    fileMenu = element(101, "AXMenu", {{"AXVisible", false}});
    children(fileItem, {fileMenu});
    sim.setAttribute(notesApp, "AXMenuBar", sim.value(menuBar));
    ElementId systemWide = sim.systemWideElement();
    sim.setAttribute(systemWide, "AXFocusedApplication", sim.value(notesApp));
    sim.setAttribute(systemWide, "AXFocusedUIElement", sim.value(nameField));

    // Frozen: the application element never answers in time.
    sim.setDelay(sim.applicationElement(102), 10.0);

    // Hidden.
    axWindows(103, {window(103, rect(0, 0, 500, 400), "Secret")});

    // Twins.
    twinA = window(104, rect(100, 100, 300, 200), "Untitled");
    twinB = window(104, rect(100, 100, 300, 200), "Untitled");
    axWindows(104, {twinA, twinB});

    // Tool: a palette and a minimized document.
    paletteWindow = window(105, rect(50, 650, 200, 100), "Palette");
    closeButton = element(105, "AXButton", {{"AXTitle", "Close"}});
    children(paletteWindow, {closeButton});
    minimizedWindow = window(105, rect(0, 0, 300, 300), "Minimized doc", true);
    axWindows(105, {paletteWindow, minimizedWindow});

    // Safari, on another Space.
    safariWindow = window(106, rect(0, 0, 1000, 700), "Docs");
    axWindows(106, {safariWindow});
  }

  // The window server's list, front to back; the second twin's title can
  // differ from the first's.
  void serverWindows(const std::string& twinTitle) {
    sim.clearWindows();
    sim.addWindow({.number = 11, .pid = 101, .bounds = rect(0, 0, 800, 600), .title = "Draft"});
    sim.addWindow({.number = 21, .pid = 102, .bounds = rect(900, 0, 400, 300), .title = "Stuck"});
    sim.addWindow({.number = 41, .pid = 104, .bounds = rect(100, 100, 300, 200), .title = "Untitled"});
    sim.addWindow({.number = 42, .pid = 104, .bounds = rect(100, 100, 300, 200), .title = twinTitle});
    sim.addWindow({.number = 51, .pid = 105, .bounds = rect(50, 650, 200, 100), .title = "Palette"});
    sim.addWindow({.number = 31, .pid = 103, .bounds = rect(0, 0, 500, 400), .title = "Secret", .onScreen = false});
    sim.addWindow({.number = 61, .pid = 106, .bounds = rect(0, 0, 1000, 700), .title = "Docs", .onScreen = false});
  }

  static ObserveRequest request(std::string kind, std::optional<std::string> windowId = std::nullopt,
                                std::string observationId = "o1") {
    ObserveRequest r;
    r.observationId = std::move(observationId);
    r.scope = Scope{std::move(kind), std::move(windowId)};
    r.maxDepth = 8;
    r.maxElements = 100;
    r.maxStringCodeUnits = 64;
    r.treeBytes = 100000;
    return r;
  }

  // The result as a host reads it: written out and read back, so that parts
  // the observation keeps as text can be looked into.
  support::json::Value observe(const ObserveRequest& r, std::uint64_t requestId) {
    auto result = deskpilot::observe(desk(), r, requestId);
    registry->finish(requestId);
    return support::json::parse(support::json::write(result).value()).value();
  }
};

}  // namespace deskpilot::testing
