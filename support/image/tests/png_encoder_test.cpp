#include "support/image/png_encoder.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace support::image {
namespace {

struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha
};

Decoded decode(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGBA;
  Decoded out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr));
  return out;
}

TEST(PngEncoder, RoundTripsSizeAndStraightColours) {
  Bitmap bitmap = *Bitmap::create(3, 2);
  bitmap.set(0, 0, opaque(255, 0, 0));
  bitmap.set(1, 0, opaque(0, 255, 0));
  bitmap.set(2, 0, opaque(0, 0, 255));
  bitmap.set(0, 1, Pixel{0, 0, 100, 128});  // premultiplied red at half alpha
  // (1, 1) and (2, 1) stay transparent.
  auto png = encodePng(bitmap);
  ASSERT_TRUE(png);
  ASSERT_GT(png->size(), 8u);
  EXPECT_EQ(png_sig_cmp(png->data(), 0, 8), 0);

  Decoded d = decode(*png);
  ASSERT_EQ(d.width, 3u);
  ASSERT_EQ(d.height, 2u);
  auto px = [&](std::size_t x, std::size_t y) {
    const std::uint8_t* p = &d.rgba[(y * 3 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(px(1, 0), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(px(2, 0), (std::vector<int>{0, 0, 255, 255}));
  // Un-premultiplied: 100 * 255 / 128 rounds to 199.
  EXPECT_EQ(px(0, 1), (std::vector<int>{199, 0, 0, 128}));
  EXPECT_EQ(px(1, 1), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace support::image
