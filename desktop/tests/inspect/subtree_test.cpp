#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "inspect/subtree.hpp"
#include "scripted_desktop.hpp"
#include "support/json/writer.hpp"

namespace deskpilot {
namespace {

using platform::AXError;
using platform::sim::ElementId;
using support::json::Value;
using testing::ScriptedDesktop;

TEST(SubtreeRequestDecoding, EveryKeyRequiredAndEveryLimitAtLeastOne) {
  struct Case {
    const char* text;
    bool decodes;
  };
  const Case cases[] = {
      {R"({"observationId":"o","index":0,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":1})", true},
      {R"({"observationId":"o","index":-1,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":1,"x":0})", true},
      {R"({"observationId":"o","index":0,"maxElements":0,"maxDepth":1,"maxStringCodeUnits":1})", false},
      {R"({"observationId":"o","index":0,"maxElements":1,"maxDepth":0,"maxStringCodeUnits":1})", false},
      {R"({"observationId":"o","index":0,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":0})", false},
      {R"({"observationId":"o","index":0,"maxElements":1,"maxDepth":1})", false},
      {R"({"observationId":"o","index":null,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":1})", false},
      {R"({"observationId":"o","index":0.5,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":1})", false},
      {R"({"observationId":3,"index":0,"maxElements":1,"maxDepth":1,"maxStringCodeUnits":1})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(decode<SubtreeRequest>(c.text).has_value(), c.decodes) << c.text;
}

// Under the window "Root" of pid 40 (observed at index 0): the titled
// elements A, B and C, and under A the elements A1 and A2, under A1 the
// element A11. The observation records B at index 12.
struct Tree : ScriptedDesktop {
  ElementId root = 0, a = 0, b = 0, c = 0, a1 = 0, a2 = 0, a11 = 0;
  std::vector<platform::Element> refs;

  Tree() {
    sim.addApplication({.pid = 40});
    root = window(40, {{10, 20}, {300, 200}}, "Root");
    a = titled("AXGroup", "A");
    b = titled("AXButton", "B");
    c = titled("AXButton", "C");
    a1 = titled("AXGroup", "A1");
    a2 = titled("AXButton", "A2");
    a11 = titled("AXStaticText", "A11");
    children(root, {a, b, c});
    children(a, {a1, a2});
    children(a1, {a11});
    refs.push_back(sim.reference(root));
    for (int i = 1; i < 12; ++i) refs.push_back(sim.reference(element(41, "AXButton")));
    refs.push_back(sim.reference(b));
    keep();
  }

  ElementId titled(const char* role, const char* title) { return element(40, role, {{"AXTitle", title}}); }

  void keep() {
    Observation o;
    o.refs = refs;
    registry->keep("o", std::move(o));
  }

  Value walk(std::int64_t maxElements, std::int64_t maxDepth, std::int64_t index = 0, std::uint64_t id = 1) {
    SubtreeRequest r{"o", index, maxElements, maxDepth, 80};
    return subtree(desk(), r, id);
  }

  // The walk in one line: each entry as name/parentRole@observed, then
  // whether it was limited.
  std::string summary(std::int64_t maxElements, std::int64_t maxDepth) {
    Value v = walk(maxElements, maxDepth);
    const Value* elements = v.find("elements");
    if (!elements) return encodeText(v);
    std::string out;
    for (const auto& e : elements->as_array()) {
      auto name = support::json::write(*e.find("name"));
      auto parent = support::json::write(*e.find("facts")->find("parentRole"));
      auto observed = support::json::write(*e.find("observed"));
      out += *name + "/" + *parent + "@" + *observed + " ";
    }
    return out + "limited " + *support::json::write(*v.find("limited"));
  }
};

TEST(Subtree, BreadthFirstWithinTheLimits) {
  struct Case {
    const char* what;
    std::int64_t maxElements, maxDepth;
    std::function<void(Tree&)> script;
    const char* summary;
  };
  const Case cases[] = {
      {"three children, room for all", 10, 1, [](Tree& t) { t.children(t.a, {}); },
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null limited false)"},
      {"three children, room for two", 2, 1, [](Tree& t) { t.children(t.a, {}); },
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 limited true)"},
      {"a child with children at the depth limit", 10, 1, nullptr,
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null limited true)"},
      {"room for one: the first child, which has children", 1, 5, nullptr, R"("A"/"AXWindow"@null limited true)"},
      {"room for one, a leaf first", 1, 5, [](Tree& t) { t.children(t.root, {t.b}); },
       R"("B"/"AXWindow"@12 limited false)"},
      {"every level, each in the order of its children", 10, 3, nullptr,
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null "A1"/"AXGroup"@null "A2"/"AXGroup"@null )"
       R"("A11"/"AXGroup"@null limited false)"},
      {"two levels", 10, 2, nullptr,
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null "A1"/"AXGroup"@null "A2"/"AXGroup"@null )"
       R"(limited true)"},
      {"queued children count against the limit", 4, 3, nullptr,
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null "A1"/"AXGroup"@null limited true)"},
      {"an element without a role is left out with its children", 10, 3,
       [](Tree& t) { t.sim.removeAttribute(t.a, "AXRole"); }, R"("B"/"AXWindow"@12 "C"/"AXWindow"@null limited true)"},
      {"a child list that cannot be read", 10, 3,
       [](Tree& t) { t.sim.setAttributeError(t.a, "AXChildren", AXError::CannotComplete); },
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null limited true)"},
      {"no child list at all", 10, 3, [](Tree& t) { t.sim.removeAttribute(t.a, "AXChildren"); },
       R"("A"/"AXWindow"@null "B"/"AXWindow"@12 "C"/"AXWindow"@null limited false)"},
  };
  for (const auto& c : cases) {
    auto t = std::make_unique<Tree>();
    if (c.script) c.script(*t);
    EXPECT_EQ(t->summary(c.maxElements, c.maxDepth), c.summary) << c.what;
  }
}

TEST(Subtree, ResultsAndEnvelopes) {
  Tree t;
  Value v = t.walk(10, 1);
  EXPECT_EQ(*support::json::write(*v.find("bounds")), R"({"x":10,"y":20,"width":300,"height":200})");
  EXPECT_EQ(*support::json::write(*v.find("present")), "true");

  const std::string notInObservation =
      R"({"outcome":"failed","code":"internal","message":"The element is not in a live observation"})";
  EXPECT_EQ(encodeText(t.walk(10, 1, -1)), notInObservation);
  EXPECT_EQ(encodeText(t.walk(10, 1, 13)), notInObservation);
  EXPECT_EQ(encodeText(t.walk(10, 1, 12)).substr(0, 30), R"({"outcome":"ok","present":true)");

  // A root whose window has closed.
  t.sim.setElementError(t.root, AXError::InvalidUIElement);
  EXPECT_EQ(encodeText(t.walk(10, 1)), R"({"outcome":"ok","present":false})");
  t.sim.setElementError(t.root, AXError::Success);
  t.sim.setAttribute(t.root, "AXRole", 5);
  EXPECT_EQ(encodeText(t.walk(10, 1)), R"({"outcome":"ok","present":false})");

  t.registry->cancel(4);
  EXPECT_EQ(encodeText(t.walk(10, 1, 0, 4)), R"({"outcome":"cancelled"})");
  t.registry->release("o");
  EXPECT_EQ(encodeText(t.walk(10, 1)), notInObservation);
  t.sim.setAccessibilityTrusted(false);
  EXPECT_EQ(encodeText(t.walk(10, 1)), R"({"outcome":"permission_missing","missing":["accessibility"]})");
}

// A cancel during the walk ends it at the next element; what was gathered
// is dropped.
TEST(Subtree, ACancelEndsTheWalk) {
  Tree t;
  t.sim.setCallHook([&](const platform::sim::CallRecord& call) {
    if (call.element == t.b) t.registry->cancel(6);
  });
  EXPECT_EQ(encodeText(t.walk(10, 3, 0, 6)), R"({"outcome":"cancelled"})");
  t.sim.setCallHook(nullptr);
  for (const auto& call : t.sim.calls()) EXPECT_NE(call.element, t.c) << call.function;
}

// The root waits at most a second; its descendants keep the default.
TEST(Subtree, TheRootsTimeOut) {
  Tree t;
  t.sim.setDelay(t.root, 2.0);
  EXPECT_EQ(encodeText(t.walk(10, 1)), R"({"outcome":"ok","present":false})");
  t.sim.setDelay(t.root, 0);
  t.sim.setDelay(t.a, 2.0);
  Value v = t.walk(10, 1);
  EXPECT_EQ(v.find("elements")->as_array().size(), 3u);
}

}  // namespace
}  // namespace deskpilot
