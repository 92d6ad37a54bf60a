#pragma once

#include <cstdint>
#include <vector>

#include "support/image/bitmap.hpp"
#include "support/image/png_encoder.hpp"
#include "support/result.hpp"

namespace support::image {

// The bitmap as a baseline sRGB JPEG; `quality` runs from 0 (smallest) to 1
// (best). Alpha is dropped: frames of windows are opaque.
support::Result<std::vector<std::uint8_t>, EncodeError> encodeJpeg(const Bitmap& bitmap, double quality);

}  // namespace support::image
