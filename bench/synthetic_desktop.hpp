#pragma once

#include <cstddef>

#include "support/image/bitmap.hpp"

namespace bench {

// A made-up screenshot of a Retina desktop, the same on every run: a
// gradient wallpaper, a menu bar, a dock of icons, windows of text (light and
// dark), and a photo with fine noise. Opaque, as display captures are.
support::image::Bitmap synthetic_desktop(std::size_t width = 2880, std::size_t height = 1800);

}  // namespace bench
