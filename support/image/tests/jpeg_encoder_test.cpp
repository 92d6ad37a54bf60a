#include "support/image/jpeg_encoder.hpp"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <vector>

namespace support::image {
namespace {

struct Decoded {
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  Decoded d;
  d.width = info.output_width;
  d.height = info.output_height;
  d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = d.rgb.data() + static_cast<std::size_t>(info.output_scanline) * d.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return d;
}

TEST(JpegEncoder, RoundTripsSizeAndColoursOfBgraInput) {
  Bitmap bitmap = *Bitmap::create(32, 16);
  for (std::size_t y = 0; y < 16; ++y) {
    for (std::size_t x = 0; x < 32; ++x) bitmap.set(x, y, x < 16 ? opaque(220, 30, 30) : opaque(30, 30, 220));
  }
  auto jpeg = encodeJpeg(bitmap, 0.8);
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 3u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);

  Decoded d = decode(*jpeg);
  ASSERT_EQ(d.width, 32u);
  ASSERT_EQ(d.height, 16u);
  const std::uint8_t* left = &d.rgb[(8 * 32 + 4) * 3];
  const std::uint8_t* right = &d.rgb[(8 * 32 + 28) * 3];
  EXPECT_NEAR(left[0], 220, 12);
  EXPECT_NEAR(left[2], 30, 12);
  EXPECT_NEAR(right[0], 30, 12);
  EXPECT_NEAR(right[2], 220, 12);
}

TEST(JpegEncoder, LowerQualityGivesFewerBytes) {
  Bitmap bitmap = *Bitmap::create(64, 64);
  for (std::size_t y = 0; y < 64; ++y) {
    for (std::size_t x = 0; x < 64; ++x) {
      bitmap.set(x, y,
                 opaque(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                        static_cast<std::uint8_t>((x * y) & 0xFF)));
    }
  }
  auto high = encodeJpeg(bitmap, 1.0);
  auto low = encodeJpeg(bitmap, 0.1);
  ASSERT_TRUE(high && low);
  EXPECT_LT(low->size(), high->size());
}

}  // namespace
}  // namespace support::image
