#include "support/image/draw.hpp"

#include <algorithm>
#include <cmath>

namespace support::image {

namespace {

std::uint8_t over(std::uint8_t src, std::uint8_t dst, std::uint8_t srcAlpha) {
  // Premultiplied source over: src + dst * (1 - srcAlpha), rounded.
  unsigned v = src + (dst * (255u - srcAlpha) + 127u) / 255u;
  return static_cast<std::uint8_t>(std::min(v, 255u));
}

}  // namespace

void drawScaled(Bitmap& target, const Bitmap& source, double x, double y, double width, double height) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return;
  if (width <= 0 || height <= 0) return;
  const double tw = static_cast<double>(target.width());
  const double th = static_cast<double>(target.height());
  // The target pixels whose centres fall inside the rectangle.
  double x0 = std::clamp(std::ceil(x - 0.5), 0.0, tw);
  double x1 = std::clamp(std::ceil(x + width - 0.5), 0.0, tw);
  double y0 = std::clamp(std::ceil(y - 0.5), 0.0, th);
  double y1 = std::clamp(std::ceil(y + height - 0.5), 0.0, th);
  const double sw = static_cast<double>(source.width());
  const double sh = static_cast<double>(source.height());
  for (auto ty = static_cast<std::size_t>(y0); ty < static_cast<std::size_t>(y1); ++ty) {
    double fy = (static_cast<double>(ty) + 0.5 - y) / height * sh;
    auto sy = static_cast<std::size_t>(std::clamp(std::floor(fy), 0.0, sh - 1));
    for (auto tx = static_cast<std::size_t>(x0); tx < static_cast<std::size_t>(x1); ++tx) {
      double fx = (static_cast<double>(tx) + 0.5 - x) / width * sw;
      auto sx = static_cast<std::size_t>(std::clamp(std::floor(fx), 0.0, sw - 1));
      Pixel s = source.at(sx, sy);
      if (s.a == 255) {
        target.set(tx, ty, s);
        continue;
      }
      Pixel d = target.at(tx, ty);
      target.set(tx, ty, Pixel{over(s.b, d.b, s.a), over(s.g, d.g, s.a), over(s.r, d.r, s.a), over(s.a, d.a, s.a)});
    }
  }
}

}  // namespace support::image
