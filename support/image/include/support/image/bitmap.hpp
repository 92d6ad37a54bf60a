#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "support/result.hpp"

namespace support::image {

// One pixel as it sits in memory: blue, green, red, alpha, with the colour
// premultiplied by alpha (the 32-bit BGRA layout of capture buffers).
struct Pixel {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// An opaque colour.
constexpr Pixel opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Pixel{b, g, r, 255}; }

enum class BitmapError {
  EmptySize,  // a side below 1
  TooLarge,   // the byte count overflows or exceeds kMaxBitmapBytes
  OutOfMemory,
};

// The largest pixel buffer a bitmap may hold; asked-for sizes come from
// outside, so a wild size must fail instead of taking the machine's memory.
inline constexpr std::size_t kMaxBitmapBytes = std::size_t{512} << 20;

// A premultiplied BGRA bitmap, rows top to bottom, without row padding.
class Bitmap {
 public:
  // A fully transparent bitmap.
  static support::Result<Bitmap, BitmapError> create(std::int64_t width, std::int64_t height);

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::size_t bytesPerRow() const { return width_ * 4; }

  Pixel at(std::size_t x, std::size_t y) const { return pixels_[y * width_ + x]; }
  void set(std::size_t x, std::size_t y, Pixel p) { pixels_[y * width_ + x] = p; }
  void fill(Pixel p);

  std::span<const Pixel> pixels() const { return pixels_; }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }

 private:
  Bitmap(std::size_t width, std::size_t height, std::vector<Pixel> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}

  std::size_t width_ = 0;
  std::size_t height_ = 0;
  std::vector<Pixel> pixels_;
};

static_assert(sizeof(Pixel) == 4);

}  // namespace support::image
