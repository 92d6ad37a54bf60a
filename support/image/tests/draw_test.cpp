#include "support/image/draw.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace support::image {
namespace {

Bitmap solid(std::int64_t w, std::int64_t h, Pixel p) {
  auto b = Bitmap::create(w, h);
  b->fill(p);
  return std::move(*b);
}

TEST(DrawScaled, ScalesIntoTheRectangleAndLeavesTheRest) {
  Bitmap target = *Bitmap::create(8, 4);
  // A 2x1 source with two colours, stretched over the left half.
  Bitmap source = *Bitmap::create(2, 1);
  source.set(0, 0, opaque(255, 0, 0));
  source.set(1, 0, opaque(0, 0, 255));
  drawScaled(target, source, 0, 0, 4, 4);
  for (std::size_t y = 0; y < 4; ++y) {
    EXPECT_EQ(target.at(0, y), opaque(255, 0, 0));
    EXPECT_EQ(target.at(1, y), opaque(255, 0, 0));
    EXPECT_EQ(target.at(2, y), opaque(0, 0, 255));
    EXPECT_EQ(target.at(3, y), opaque(0, 0, 255));
    for (std::size_t x = 4; x < 8; ++x) EXPECT_EQ(target.at(x, y), Pixel{});
  }
}

TEST(DrawScaled, ClipsAtTheEdgesAndIgnoresBadRectangles) {
  Bitmap target = *Bitmap::create(4, 4);
  Bitmap source = solid(1, 1, opaque(0, 255, 0));
  drawScaled(target, source, -2, 3, 4, 10);  // only x 0..1 of the last row is inside
  EXPECT_EQ(target.at(0, 3), opaque(0, 255, 0));
  EXPECT_EQ(target.at(1, 3), opaque(0, 255, 0));
  EXPECT_EQ(target.at(2, 3), Pixel{});
  EXPECT_EQ(target.at(0, 2), Pixel{});

  Bitmap untouched = *Bitmap::create(4, 4);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [x, y, w, h] : {std::tuple{0.0, 0.0, 0.0, 4.0}, std::tuple{0.0, 0.0, -4.0, 4.0},
                            std::tuple{nan, 0.0, 4.0, 4.0}, std::tuple{0.0, 0.0, inf, 4.0}}) {
    drawScaled(untouched, source, x, y, w, h);
  }
  for (const Pixel& p : untouched.pixels()) EXPECT_EQ(p, Pixel{});
}

TEST(DrawScaled, CompositesTranslucentSourceOverTarget) {
  Bitmap target = solid(1, 1, opaque(0, 0, 200));
  // Half-transparent red, premultiplied.
  Bitmap source = solid(1, 1, Pixel{0, 0, 128, 128});
  drawScaled(target, source, 0, 0, 1, 1);
  Pixel p = target.at(0, 0);
  EXPECT_EQ(p.a, 255);
  EXPECT_EQ(p.r, 128);
  EXPECT_NEAR(p.b, 100, 1);
}

}  // namespace
}  // namespace support::image
