#pragma once

#include <cstdint>
#include <vector>

#include "support/image/bitmap.hpp"
#include "support/result.hpp"

namespace support::image {

enum class EncodeError {
  Failed,  // the encoder refused the image or ran out of memory
};

// The bitmap as an 8-bit PNG with straight alpha (premultiplied colours are
// divided back first), tagged sRGB with perceptual intent, written to memory.
support::Result<std::vector<std::uint8_t>, EncodeError> encodePng(const Bitmap& bitmap);

}  // namespace support::image
