#include "core/rect.hpp"

#include <cmath>

#include "core/decode.hpp"

namespace deskpilot {

std::optional<Rect> Rect::fromJson(const support::json::Value& value) {
  Rect r;
  decoding::Fields f(value);
  f.required("x", r.x);
  f.required("y", r.y);
  f.required("width", r.width);
  f.required("height", r.height);
  if (!f.ok()) return std::nullopt;
  return r;
}

Rect standardized(const Rect& r) {
  Rect s = r;
  if (s.width < 0) {
    s.x += s.width;
    s.width = -s.width;
  }
  if (s.height < 0) {
    s.y += s.height;
    s.height = -s.height;
  }
  return s;
}

bool contains(const Rect& rect, double x, double y) {
  Rect s = standardized(rect);
  // Written so that any NaN makes the answer false.
  return x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height;
}

support::json::Value json(const std::optional<Rect>& rect) {
  if (!rect) return nullptr;
  if (!std::isfinite(rect->x) || !std::isfinite(rect->y) || !std::isfinite(rect->width) ||
      !std::isfinite(rect->height)) {
    return nullptr;
  }
  Rect s = standardized(*rect);
  support::json::Object object;
  object.reserve(4);
  object.emplace("x", s.x);
  object.emplace("y", s.y);
  object.emplace("width", s.width);
  object.emplace("height", s.height);
  return object;
}

}  // namespace deskpilot
