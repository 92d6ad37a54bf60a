#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inspect/target_app_focus.hpp"
#include "live_check_scene.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::sim::ElementId;
using testing::InspectScene;

// Notes' focus facts for its window Draft, with the field as the observed
// focus unless a case clears it.
struct Focus {
  InspectScene s;
  std::optional<ElementId> observed;

  Focus() : observed(s.field) {}

  std::string facts() {
    AXReader reader(s.sim, s.sim);
    std::optional<platform::Element> recorded;
    if (observed) recorded = s.sim.reference(*observed);
    return encodeText(targetAppFocus(reader, s.sim, s.sim.reference(s.draft), 501, recorded));
  }

  // Web content: the field sits in `depth` groups under the window, and its
  // "AXWindow" is the innermost group, as web areas report it.
  std::vector<ElementId> inWebContent(int depth) {
    std::vector<ElementId> line{s.draft};
    for (int i = 0; i < depth; ++i) {
      ElementId group = s.element(501, "AXGroup");
      s.sim.setAttribute(group, "AXParent", s.sim.value(line.back()));
      line.push_back(group);
    }
    s.sim.setAttribute(s.field, "AXParent", s.sim.value(line.back()));
    s.sim.setAttribute(s.field, "AXWindow", s.sim.value(line.back()));
    return line;
  }
};

std::string facts(bool mainWindow, const char* focus, const char* startedAt = "1700000000.1234567") {
  return std::string(R"({"pid":501,"mainWindow":)") + (mainWindow ? "true" : "false") + R"(,"focus":")" + focus +
         R"(","processStartedAt":)" + startedAt + "}";
}

TEST(TargetAppFocus, MainWindowAndFocus) {
  struct Case {
    const char* what;
    std::function<void(Focus&)> script;
    std::string expected;
  };
  const Case cases[] = {
      {"the focused field of the main window", nullptr, facts(true, "same")},
      {"a window that is not main", [](Focus& f) { f.s.sim.setAttribute(f.s.draft, "AXMain", false); },
       facts(false, "same")},
      {"no main flag", [](Focus& f) { f.s.sim.removeAttribute(f.s.draft, "AXMain"); }, facts(false, "same")},
      {"a main flag that is no boolean", [](Focus& f) { f.s.sim.setAttribute(f.s.draft, "AXMain", 1); },
       facts(false, "same")},
      {"a secure text field by subrole",
       [](Focus& f) { f.s.sim.setAttribute(f.s.field, "AXSubrole", "AXSecureTextField"); }, facts(false, "same")},
      {"a secure text field by role", [](Focus& f) { f.s.sim.setAttribute(f.s.field, "AXRole", "AXSecureTextField"); },
       facts(false, "same")},
      {"focus in another window",
       [](Focus& f) { f.s.sim.setAttribute(f.s.field, "AXWindow", f.s.sim.value(f.s.element(501, "AXWindow"))); },
       facts(false, "same")},
      {"focus without a window", [](Focus& f) { f.s.sim.removeAttribute(f.s.field, "AXWindow"); },
       facts(false, "same")},
      {"focus moved to the button",
       [](Focus& f) { f.s.sim.setAttribute(f.s.notes, "AXFocusedUIElement", f.s.sim.value(f.s.button)); },
       facts(true, "changed")},
      {"no focus recorded", [](Focus& f) { f.observed.reset(); }, facts(true, "unavailable")},
      {"no focus now, one recorded",
       [](Focus& f) { f.s.sim.setAttributeError(f.s.notes, "AXFocusedUIElement", AXError::NoValue); },
       facts(false, "changed")},
      {"no focus now, none recorded",
       [](Focus& f) {
         f.s.sim.setAttributeError(f.s.notes, "AXFocusedUIElement", AXError::NoValue);
         f.observed.reset();
       },
       facts(false, "unavailable")},
      {"focus unreadable",
       [](Focus& f) { f.s.sim.setAttributeError(f.s.notes, "AXFocusedUIElement", AXError::CannotComplete); },
       facts(false, "unavailable")},
      {"a focus that is no element", [](Focus& f) { f.s.sim.setAttribute(f.s.notes, "AXFocusedUIElement", "x"); },
       facts(false, "unavailable")},
      {"the application quit", [](Focus& f) { f.s.sim.terminateApplication(501); },
       facts(false, "unavailable", "null")},
      {"web content within 16 steps", [](Focus& f) { f.inWebContent(15); }, facts(true, "same")},
      {"web content deeper than 16 steps", [](Focus& f) { f.inWebContent(16); }, facts(false, "same")},
      {"web content in a sheet",
       [](Focus& f) {
         auto line = f.inWebContent(3);
         f.s.sim.setAttribute(line[1], "AXRole", "AXSheet");
       },
       facts(false, "same")},
      {"a window the focus reports is no group",
       [](Focus& f) {
         auto line = f.inWebContent(3);
         f.s.sim.setAttribute(line[3], "AXRole", "AXScrollArea");
       },
       facts(false, "same")},
      {"a parent that loops",
       [](Focus& f) {
         auto line = f.inWebContent(3);
         f.s.sim.setAttribute(line[2], "AXParent", f.s.sim.value(line[2]));
       },
       facts(false, "same")},
      {"a parent without a role",
       [](Focus& f) {
         auto line = f.inWebContent(3);
         f.s.sim.removeAttribute(line[2], "AXRole");
       },
       facts(false, "same")},
  };
  for (const auto& c : cases) {
    auto f = std::make_unique<Focus>();
    if (c.script) c.script(*f);
    EXPECT_EQ(f->facts(), c.expected) << c.what;
  }
}

TEST(TargetAppFocus, AWindowThatIsNotMainIsNotWalked) {
  Focus f;
  f.s.sim.setAttribute(f.s.draft, "AXMain", false);
  f.s.sim.clearCalls();
  f.facts();
  for (const auto& call : f.s.sim.calls()) {
    EXPECT_FALSE(call.element == f.s.field && call.attribute == "AXWindow") << call.function;
  }
}

// A slow application cannot hold the walk up: every read of it waits at most
// 0.12 s, and the whole walk 0.3 s.
TEST(TargetAppFocus, TheWalkToTheWindowIsBounded) {
  Focus f;
  auto line = f.inWebContent(10);
  for (std::size_t i = 1; i < line.size(); ++i) f.s.sim.setAttributeDelay(line[i], "AXRole", 0.1);
  f.s.sim.clearCalls();
  EXPECT_EQ(f.facts(), facts(false, "same"));
  double first = -1;
  for (const auto& call : f.s.sim.calls()) {
    if (call.attribute != "AXParent" && call.attribute != "AXRole") continue;
    if (first < 0) first = call.uptime;
    EXPECT_LE(call.timeout, 0.12) << call.attribute;
    EXPECT_LT(call.uptime, first + 0.3) << call.attribute;
  }
}

}  // namespace
}  // namespace deskpilot
