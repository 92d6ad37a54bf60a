#pragma once

#include <optional>

#include "support/json/value.hpp"

namespace deskpilot {

// A rectangle in desktop points, as requests carry it.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // Read from a request by the keys "x", "y", "width" and "height", all
  // required numbers; other keys are ignored.
  static std::optional<Rect> fromJson(const support::json::Value& value);

  friend bool operator==(const Rect&, const Rect&) = default;
};

// The standardised rectangle: the minimum corner and non-negative extents.
Rect standardized(const Rect& rect);

// Whether the standardised rectangle holds the point (CGRectContainsPoint):
// its minimum edges belong to it, its maximum edges do not.
bool contains(const Rect& rect, double x, double y);

// {"x", "y", "width", "height"} of the standardised rectangle; null when there
// is no rectangle or any of its numbers is not finite.
support::json::Value json(const std::optional<Rect>& rect);

}  // namespace deskpilot
