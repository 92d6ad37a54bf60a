#include "observe/walk_rules.hpp"

#include <gtest/gtest.h>

#include "platform/sim/desktop.hpp"

namespace deskpilot {
namespace {

using platform::Element;

TEST(ChildWalkEntriesTest, OneEntryPerChildOneLevelDown) {
  std::vector<Element> children{Element::make(5, 1), Element::make(6, 1)};
  auto entries = childWalkEntries(children, 3, 2, "ax1", "AXGroup");
  ASSERT_EQ(entries.size(), 2u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_TRUE(entries[i].ref.sameObject(children[i]));
    EXPECT_EQ(entries[i].parent, 3);
    EXPECT_EQ(entries[i].depth, 3);
    EXPECT_EQ(entries[i].windowId, "ax1");
    EXPECT_EQ(entries[i].parentRole, "AXGroup");
  }
  auto root = childWalkEntries({Element::make(7, 1)}, std::nullopt, -1, "w4", "AXWindow");
  EXPECT_FALSE(root[0].parent);
  EXPECT_EQ(root[0].depth, 0);
  EXPECT_TRUE(childWalkEntries({}, 0, 0, "w1", "AXWindow").empty());
}

TEST(WindowsInScopeTest, Table) {
  platform::sim::Desktop desktop;
  auto registry = Registry::create(desktop, desktop);
  // ax1 carries the window-server id w12.
  registry->windowId(Element::make(1, 10), 10, std::nullopt, 1);
  registry->windowId(Element::make(1, 10), 10, "w12", 1);

  auto row = [](std::string id) {
    WindowRow r;
    r.id = std::move(id);
    return r;
  };
  const std::vector<WindowRow> rows{row("w3"), row("ax1"), row("w7"), row("ax1")};

  struct Case {
    const char* name;
    std::string kind;
    std::optional<std::string> windowId;
    std::optional<std::string> foreground;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"DesktopKeepsAll", "desktop", std::nullopt, std::nullopt, {"w3", "ax1", "w7", "ax1"}},
      {"WindowByPublicId", "window", "ax1", std::nullopt, {"ax1", "ax1"}},
      {"WindowByAlias", "window", "w12", std::nullopt, {"ax1", "ax1"}},
      {"WindowByServerIdWithoutIdentity", "window", "w7", std::nullopt, {"w7"}},
      {"WindowWithoutId", "window", std::nullopt, "w3", {}},
      {"UnknownKindWithoutId", "galaxy", std::nullopt, "w3", {}},
      {"UnknownKindWithId", "galaxy", "w12", std::nullopt, {"ax1", "ax1"}},
      {"ForegroundExact", "foreground_window", "w3", "w7", {"w7"}},
      {"ForegroundIsNotResolved", "foreground_window", std::nullopt, "w12", {}},
      {"NoForeground", "foreground_window", std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    ObserveRequest request;
    request.scope.kind = c.kind;
    request.scope.windowId = c.windowId;
    std::vector<std::string> kept;
    for (const auto& r : windowsInScope(*registry, rows, request, c.foreground)) kept.push_back(r.id);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST(IdentityTestsTest, CompareByElementNotByObject) {
  std::vector<Element> visited{Element::make(1, 10), Element::make(2, 10)};
  EXPECT_TRUE(isVisitedElement(visited, Element::make(2, 10)));
  EXPECT_FALSE(isVisitedElement(visited, Element::make(3, 10)));
  EXPECT_FALSE(isVisitedElement({}, Element::make(1, 10)));

  VisitedElements met;
  EXPECT_TRUE(met.insert(Element::make(1, 10)));
  EXPECT_FALSE(met.insert(Element::make(1, 10)));  // another object of the same element
  EXPECT_TRUE(met.insert(Element::make(2, 10)));
  EXPECT_TRUE(met.insert(Element()));
  EXPECT_FALSE(met.insert(Element()));

  std::map<std::string, Element> windows{{"ax1", Element::make(8, 10)}, {"w4", Element::make(9, 10)}};
  AXWindowCandidate known;
  known.ref = Element::make(9, 10);
  AXWindowCandidate unknown;
  unknown.ref = Element::make(10, 10);
  EXPECT_TRUE(isKnownWindowElement(windows, known));
  EXPECT_FALSE(isKnownWindowElement(windows, unknown));
  EXPECT_FALSE(isKnownWindowElement({}, known));
}

}  // namespace
}  // namespace deskpilot
