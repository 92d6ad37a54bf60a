#pragma once

#include "support/image/bitmap.hpp"

namespace support::image {

// Draws `source` scaled into the rectangle (x, y, width, height) of `target`,
// in target pixels with the origin at the top left, composited over what is
// there (source over). Sampling is nearest-neighbour; parts of the rectangle
// outside the target are clipped, and a rectangle that is empty or not finite
// draws nothing.
void drawScaled(Bitmap& target, const Bitmap& source, double x, double y, double width, double height);

}  // namespace support::image
