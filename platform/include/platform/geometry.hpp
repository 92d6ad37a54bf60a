#pragma once

namespace platform {

// Core Graphics geometry: desktop points with the origin at the top left of
// the main display.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A text range in UTF-16 code units (CFRange).
struct Range {
  long location = 0;
  long length = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

}  // namespace platform
