#include "support/image/bitmap.hpp"

#include <algorithm>
#include <new>

namespace support::image {

support::Result<Bitmap, BitmapError> Bitmap::create(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return support::Unexpected(BitmapError::EmptySize);
  auto w = static_cast<std::uint64_t>(width);
  auto h = static_cast<std::uint64_t>(height);
  std::uint64_t pixels = 0;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(w, h, &pixels) || __builtin_mul_overflow(pixels, std::uint64_t{4}, &bytes) ||
      bytes > kMaxBitmapBytes) {
    return support::Unexpected(BitmapError::TooLarge);
  }
  try {
    std::vector<Pixel> buffer(static_cast<std::size_t>(pixels));
    return Bitmap(static_cast<std::size_t>(w), static_cast<std::size_t>(h), std::move(buffer));
  } catch (const std::bad_alloc&) {
    return support::Unexpected(BitmapError::OutOfMemory);
  }
}

void Bitmap::fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

}  // namespace support::image
