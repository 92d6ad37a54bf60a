#include "support/image/png_encoder.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

struct MemoryInput {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at;
};

void read_from_memory(png_structp png, png_bytep out, std::size_t length) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (length > input->bytes->size() - input->at) png_error(png, "read past the end");
  std::memcpy(out, input->bytes->data() + input->at, length);
  input->at += length;
}

// The rendering intent of the file's sRGB chunk as libpng reads it, or -1
// when it has none or cannot be read.
int srgb_intent(const std::vector<std::uint8_t>& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryInput input{&bytes, 0};
  volatile int intent = -1;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &input, read_from_memory);
    png_read_info(png, info);
    int found = -1;
    if (png_get_sRGB(png, info, &found) == PNG_INFO_sRGB) intent = found;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return intent;
}

// The capture is composed in sRGB; the file says so, with or without alpha.
TEST(PngEncoder, TagsTheImageAsSrgbWithPerceptualIntent) {
  Bitmap opaque_image = *Bitmap::create(4, 3);
  opaque_image.fill(opaque(10, 20, 30));
  const Bitmap clear_image = *Bitmap::create(4, 3);
  const Bitmap* const images[] = {&opaque_image, &clear_image};
  for (const Bitmap* image : images) {
    auto png = encodePng(*image);
    ASSERT_TRUE(png);
    EXPECT_EQ(srgb_intent(*png), PNG_sRGB_INTENT_PERCEPTUAL);
  }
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

// Images big enough to be checked and compressed in several pieces (about
// half a megabyte of rows each, also when a single row is larger than that),
// with noise and repeats across the cuts, must decode to the same pixels; one
// clear pixel in the last piece keeps the alpha channel.
TEST(PngEncoder, LargeImagesRoundTripAcrossCompressedPieces) {
  struct Case {
    const char* name;
    std::size_t width;
    std::size_t height;
    enum { Opaque, Translucent, LastPixelClear } alpha;
  };
  const Case cases[] = {
      {"opaque", 900, 2500, Case::Opaque},
      {"translucent", 900, 2000, Case::Translucent},
      {"clear in the last pixel only", 700, 1500, Case::LastPixelClear},
      {"rows wider than a piece", 300000, 3, Case::Opaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap = *Bitmap::create(static_cast<std::int64_t>(c.width), static_cast<std::int64_t>(c.height));
    std::vector<std::uint8_t> expected(c.width * c.height * 4);
    std::uint32_t noise = 12345;
    for (std::size_t y = 0; y < c.height; ++y) {
      for (std::size_t x = 0; x < c.width; ++x) {
        noise = noise * 1664525u + 1013904223u;
        // Bands of flat colour, repeated rows and noise; at alpha 85 a
        // premultiplied k reads back as exactly 3k.
        const auto k = static_cast<std::uint8_t>((y / 7) % 3 == 0 ? (noise >> 24) % 86 : (x / 13 + y / 50) % 86);
        const bool last = x + 1 == c.width && y + 1 == c.height;
        const std::uint8_t a = c.alpha == Case::Translucent              ? ((x + y) % 3 == 0 ? 0 : 85)
                               : c.alpha == Case::LastPixelClear && last ? 0
                                                                         : 255;
        const auto straight = [a](int v) { return static_cast<std::uint8_t>(a == 255 ? v : (a == 0 ? 0 : 3 * v)); };
        const auto half = static_cast<std::uint8_t>(k / 2);
        if (a != 0) bitmap.set(x, y, Pixel{half, k, k, a});
        std::uint8_t* e = &expected[(y * c.width + x) * 4];
        e[0] = straight(k);
        e[1] = straight(k);
        e[2] = straight(half);
        e[3] = a;
      }
    }
    auto png = encodePng(bitmap);
    ASSERT_TRUE(png);
    Decoded d = decode(*png);
    ASSERT_EQ(d.width, c.width);
    ASSERT_EQ(d.height, c.height);
    EXPECT_TRUE(d.rgba == expected);
  }
}

}  // namespace
}  // namespace support::image
