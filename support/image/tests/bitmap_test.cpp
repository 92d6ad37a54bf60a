#include "support/image/bitmap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace support::image {
namespace {

TEST(Bitmap, StartsFullyTransparent) {
  auto bitmap = Bitmap::create(3, 2);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width(), 3u);
  EXPECT_EQ(bitmap->height(), 2u);
  EXPECT_EQ(bitmap->bytesPerRow(), 12u);
  for (const Pixel& p : bitmap->pixels()) EXPECT_EQ(p, Pixel{});
}

TEST(Bitmap, RefusesEmptyOverflowingAndHugeSizes) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t width;
    std::int64_t height;
    BitmapError error;
  };
  const Case cases[] = {
      {0, 10, BitmapError::EmptySize},
      {10, -1, BitmapError::EmptySize},
      {max, 2, BitmapError::TooLarge},                                        // pixel count overflows
      {std::int64_t{1} << 31, std::int64_t{1} << 31, BitmapError::TooLarge},  // byte count overflows
      {1 << 20, 1 << 20, BitmapError::TooLarge},                              // fits 64 bits, far above the cap
      {std::int64_t{1} << 28, 1, BitmapError::TooLarge},                      // one row over the cap
  };
  for (const Case& c : cases) {
    auto bitmap = Bitmap::create(c.width, c.height);
    ASSERT_FALSE(bitmap) << c.width << "x" << c.height;
    EXPECT_EQ(bitmap.error(), c.error) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace support::image
