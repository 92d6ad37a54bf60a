#include "support/image/png_encoder.hpp"

#include <png.h>

#include <new>

namespace support::image {

namespace {

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  unsigned v = (c * 255u + a / 2u) / a;
  return static_cast<std::uint8_t>(v > 255u ? 255u : v);
}

}  // namespace

support::Result<std::vector<std::uint8_t>, EncodeError> encodePng(const Bitmap& bitmap) {
  try {
    // PNG stores straight alpha; a fully transparent pixel carries no colour.
    std::vector<std::uint8_t> straight(bitmap.width() * bitmap.height() * 4);
    std::size_t i = 0;
    for (const Pixel& p : bitmap.pixels()) {
      if (p.a == 0) {
        straight[i] = straight[i + 1] = straight[i + 2] = straight[i + 3] = 0;
      } else if (p.a == 255) {
        straight[i] = p.b;
        straight[i + 1] = p.g;
        straight[i + 2] = p.r;
        straight[i + 3] = 255;
      } else {
        straight[i] = unpremultiply(p.b, p.a);
        straight[i + 1] = unpremultiply(p.g, p.a);
        straight[i + 2] = unpremultiply(p.r, p.a);
        straight[i + 3] = p.a;
      }
      i += 4;
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width());
    image.height = static_cast<png_uint_32>(bitmap.height());
    image.format = PNG_FORMAT_BGRA;
    const auto stride = static_cast<png_int_32>(bitmap.bytesPerRow());

    // First pass measures, second pass writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), stride, nullptr)) {
      png_image_free(&image);
      return support::Unexpected(EncodeError::Failed);
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.data(), stride, nullptr)) {
      png_image_free(&image);
      return support::Unexpected(EncodeError::Failed);
    }
    out.resize(size);
    return out;
  } catch (const std::bad_alloc&) {
    return support::Unexpected(EncodeError::Failed);
  }
}

}  // namespace support::image
