#pragma once

// A scripted application with a menu bar, for the menu policy and the
// activation vetting. Application 50 "Notes", launched at 1700000000:
//   menu bar   Apple (position 0)  About This Mac; Restart…
//              Notes (1)           Hide Notes ⌘H; Quit Notes ⌘Q
//              File (2)            Open ⌘O; Quit; Share ▸ Mail
//   window 7 at (0, 100, 400 x 300), the element `window`, holding a
//   button and a text field.
// Every menu is closed and nothing is selected or focused.

#include <optional>
#include <string>
#include <vector>

#include "actions/menu_policy.hpp"
#include "reading/ax_reader.hpp"
#include "scripted_desktop.hpp"

namespace deskpilot::testing {

inline constexpr pid_t kMenuPid = 50;
inline constexpr double kMenuAppStart = 1700000000;

struct MenuScene : ScriptedDesktop {
  AXReader reader{sim, sim};
  ElementId app{}, bar{}, appleItem{}, appItem{}, fileItem{};
  ElementId appleMenu{}, appMenu{}, fileMenu{}, shareMenu{};
  ElementId about{}, restart{}, hide{}, quit{}, open{}, fileQuit{}, share{}, mail{};
  ElementId window{}, button{}, field{};

  MenuScene() {
    sim.addApplication({.pid = kMenuPid, .localizedName = "Notes", .launchDate = kMenuAppStart});
    app = sim.applicationElement(kMenuPid);
    sim.setAttribute(app, "AXRole", "AXApplication");
    bar = element(kMenuPid, "AXMenuBar");
    appleItem = element(kMenuPid, "AXMenuBarItem", {{"AXTitle", "Apple"}});
    appItem = element(kMenuPid, "AXMenuBarItem", {{"AXTitle", "Notes"}});
    fileItem = element(kMenuPid, "AXMenuBarItem", {{"AXTitle", "File"}});
    children(bar, {appleItem, appItem, fileItem});
    appleMenu = menu(appleItem);
    appMenu = menu(appItem);
    fileMenu = menu(fileItem);
    about = item(appleMenu, "About This Mac");
    restart = item(appleMenu, "Restart\u2026");
    hide = item(appMenu, "Hide Notes", "H", 0);
    quit = item(appMenu, "Quit Notes", "Q", 0);
    open = item(fileMenu, "Open", "O", 0);
    fileQuit = item(fileMenu, "Quit");
    share = item(fileMenu, "Share");
    shareMenu = menu(share);
    mail = item(shareMenu, "Mail");
    children(appleMenu, {about, restart});
    children(appMenu, {hide, quit});
    children(fileMenu, {open, fileQuit, share});
    children(shareMenu, {mail});

    sim.addWindow({.number = 7, .pid = kMenuPid, .bounds = {{0, 100}, {400, 300}}, .title = "Draft"});
    window = element(kMenuPid, "AXWindow", {{"AXTitle", "Draft"}});
    button = element(kMenuPid, "AXButton", {{"AXTitle", "Save"}});
    field = element(kMenuPid, "AXTextField");
    children(window, {button, field});
    sim.setAttribute(window, "AXParent", sim.value(app));
    sim.setAttribute(bar, "AXParent", sim.value(app));
    sim.setAttribute(app, "AXChildren", sim.values({window, bar}));
    sim.setAttribute(app, "AXMenuBar", sim.value(bar));
  }

  // A closed menu under a menu-bar item or a menu item.
  ElementId menu(ElementId owner) {
    ElementId m = element(kMenuPid, "AXMenu", {{"AXVisible", false}});
    children(owner, {m});
    return m;
  }

  // A menu item; its children are set by the caller.
  ElementId item(ElementId menu, const std::string& title, std::optional<std::string> character = std::nullopt,
                 std::optional<int> modifiers = std::nullopt) {
    ElementId i = element(kMenuPid, "AXMenuItem", {{"AXTitle", title}});
    sim.setAttribute(i, "AXParent", sim.value(menu));
    if (character) sim.setAttribute(i, "AXMenuItemCmdChar", *character);
    if (modifiers) sim.setAttribute(i, "AXMenuItemCmdModifiers", *modifiers);
    return i;
  }

  // Opens the menu (shown, with its highlighted items).
  void openMenu(ElementId m, const std::vector<ElementId>& highlighted) {
    sim.setAttribute(m, "AXVisible", true);
    sim.setAttribute(m, "AXSelectedChildren", sim.values(highlighted));
  }

  MenuPolicy policy(std::optional<std::vector<ReservedChord>> chords = std::vector<ReservedChord>{},
                    std::uint64_t id = 1) {
    return MenuPolicy(reader, *registry, id, std::move(chords), std::nullopt);
  }
};

}  // namespace deskpilot::testing
