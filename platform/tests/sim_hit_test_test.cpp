#include <gtest/gtest.h>

#include "platform/sim/desktop.hpp"

namespace platform::sim {
namespace {

TEST(SimHitTest, SystemWideAndApplicationHitTests) {
  Desktop d;
  d.setAccessibilityTrusted(true);
  d.addApplication({.pid = 7});
  d.addApplication({.pid = 8});
  ElementId popup = d.addElement(8);
  ElementId button = d.addElement(7);
  d.addElementAt({{0, 0}, {50, 50}}, popup);
  d.addElementAt({{0, 0}, {100, 100}}, button);
  d.addElementAt({{200, 0}, {10, 10}}, 0);

  Element system = d.createSystemWide();
  auto hit = d.copyElementAtPosition(system, 10, 10);
  ASSERT_TRUE(hit && *hit);
  EXPECT_EQ((*hit)->id(), popup);
  // An application's hit test sees only its own elements.
  hit = d.copyElementAtPosition(d.createApplication(7), 10, 10);
  ASSERT_TRUE(hit && *hit);
  EXPECT_EQ((*hit)->id(), button);
  // The maximum edges lie outside.
  EXPECT_EQ(d.copyElementAtPosition(system, 100, 10).error(), AXError::NoValue);
  hit = d.copyElementAtPosition(system, 205, 5);
  ASSERT_TRUE(hit);
  EXPECT_FALSE(*hit);
  EXPECT_EQ(d.copyElementAtPosition(d.reference(button), 10, 10).error(), AXError::IllegalArgument);

  d.setElementError(d.systemWideElement(), AXError::CannotComplete);
  EXPECT_EQ(d.copyElementAtPosition(system, 10, 10).error(), AXError::CannotComplete);
  ASSERT_FALSE(d.calls().empty());
  EXPECT_EQ(d.calls().back().function, "AXUIElementCopyElementAtPosition");
}

TEST(SimHitTest, ValuesCompareAsCFEqualDoes) {
  EXPECT_EQ(CFValue(42), CFValue(42.0));
  EXPECT_NE(CFValue(42), CFValue(42.5));
  EXPECT_NE(CFValue(true), CFValue(1));
  EXPECT_NE(CFValue("42"), CFValue(42));
  EXPECT_EQ(CFValue(Element::make(3, 1)), CFValue(Element::make(3, 1)));
  EXPECT_EQ(CFValue(CFValue::Array{1, "a"}), CFValue(CFValue::Array{1.0, "a"}));
  EXPECT_EQ(CFValue(CFValue::Dictionary{{"a", 1}, {"b", 2}}), CFValue(CFValue::Dictionary{{"b", 2}, {"a", 1}}));
  EXPECT_NE(CFValue(CFValue::Dictionary{{"a", 1}}), CFValue(CFValue::Dictionary{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(CFValue(), CFValue());
}

}  // namespace
}  // namespace platform::sim
