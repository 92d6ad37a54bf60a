#include "support/image/png_encoder.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

namespace support::image {

namespace {

// A screenshot is written once and read once, by a model: one compression
// pass with zlib's fastest level. The "up" filter keeps the file within a
// small factor of libpng's default size, since screens repeat row after row.
constexpr int kCompressionLevel = 1;
constexpr int kFilter = PNG_FILTER_UP;
// Large IDAT chunks: fewer chunk headers and write calls.
constexpr std::size_t kCompressionBuffer = std::size_t{1} << 18;

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  unsigned v = (c * 255u + a / 2u) / a;
  return static_cast<std::uint8_t>(v > 255u ? 255u : v);
}

// One row in straight alpha (PNG does not premultiply); a fully transparent
// pixel carries no colour.
void straighten(const Pixel* row, std::size_t width, std::uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x, out += 4) {
    const Pixel& p = row[x];
    if (p.a == 255) {
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
      out[3] = 255;
    } else if (p.a == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
    } else {
      out[0] = unpremultiply(p.r, p.a);
      out[1] = unpremultiply(p.g, p.a);
      out[2] = unpremultiply(p.b, p.a);
      out[3] = p.a;
    }
  }
}

// Packs an opaque row as RGB: premultiplied opaque pixels are already
// straight.
void pack_rgb(const Pixel* row, std::size_t width, std::uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x, out += 3) {
    out[0] = row[x].r;
    out[1] = row[x].g;
    out[2] = row[x].b;
  }
}

bool opaque(std::span<const Pixel> pixels) {
  // Two pixels to a word; every alpha byte must be 0xFF.
  constexpr std::uint64_t kAlphas = 0xFF000000FF000000ULL;
  std::size_t i = 0;
  for (; i + 2 <= pixels.size(); i += 2) {
    std::uint64_t two;
    std::memcpy(&two, &pixels[i], sizeof two);
    if ((two & kAlphas) != kAlphas) return false;
  }
  return i == pixels.size() || pixels[i].a == 255;
}

// The growing output, owned by plain pointers so that nothing with a
// destructor lives across libpng's error jump.
struct Output {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

void write_bytes(png_structp png, png_bytep bytes, png_size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  if (out->capacity - out->size < length) {
    std::size_t capacity = out->capacity * 2 > out->size + length ? out->capacity * 2 : out->size + length;
    auto* grown = static_cast<unsigned char*>(std::realloc(out->data, capacity));
    if (!grown) png_error(png, "out of memory");
    out->data = grown;
    out->capacity = capacity;
  }
  std::memcpy(out->data + out->size, bytes, length);
  out->size += length;
}

void flush_nothing(png_structp) {}

// Plain C-style between setjmp and the jump. An opaque image is written
// without its alpha channel; decoders read it back as fully opaque. `row` is
// a scratch row of width * 4 bytes.
bool compress(const Bitmap& bitmap, bool without_alpha, std::uint8_t* row, Output* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, write_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()), static_cast<png_uint_32>(bitmap.height()), 8,
               without_alpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_buffer_size(png, kCompressionBuffer);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilter);
  png_write_info(png, info);
  const auto pixels = bitmap.pixels();
  for (std::size_t y = 0; y < bitmap.height(); ++y) {
    const Pixel* source = pixels.data() + y * bitmap.width();
    if (without_alpha) {
      pack_rgb(source, bitmap.width(), row);
    } else {
      straighten(source, bitmap.width(), row);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

support::Result<std::vector<std::uint8_t>, EncodeError> encodePng(const Bitmap& bitmap) {
  const bool without_alpha = opaque(bitmap.pixels());
  auto* row = static_cast<std::uint8_t*>(std::malloc(bitmap.bytesPerRow()));
  Output out;
  const bool done = row && compress(bitmap, without_alpha, row, &out);
  std::free(row);
  if (!done) {
    std::free(out.data);
    return std::unexpected(EncodeError::Failed);
  }
  try {
    std::vector<std::uint8_t> bytes(out.data, out.data + out.size);
    std::free(out.data);
    return bytes;
  } catch (const std::bad_alloc&) {
    std::free(out.data);
    return std::unexpected(EncodeError::Failed);
  }
}

}  // namespace support::image
