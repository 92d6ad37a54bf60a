#include "synthetic_desktop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

namespace {

using support::image::Bitmap;
using support::image::opaque;
using support::image::Pixel;

// A fixed pseudo-random sequence, so every run draws the same image.
class Random {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint64_t state_ = 0x5eed;
};

std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

void fill(Bitmap& image, int x0, int y0, int w, int h, Pixel p) {
  const int x1 = std::min<int>(x0 + w, static_cast<int>(image.width()));
  const int y1 = std::min<int>(y0 + h, static_cast<int>(image.height()));
  for (int y = std::max(y0, 0); y < y1; ++y) {
    for (int x = std::max(x0, 0); x < x1; ++x) image.set(static_cast<std::size_t>(x), static_cast<std::size_t>(y), p);
  }
}

// Glyphs of a made-up font: anti-aliased strokes in four grey steps, drawn
// once and reused, as the letters of real text are.
constexpr int kGlyphWidth = 12;
constexpr int kGlyphHeight = 22;
constexpr int kGlyphCount = 48;

struct Font {
  std::uint8_t coverage[kGlyphCount][kGlyphHeight][kGlyphWidth] = {};
};

Font make_font(Random& random) {
  Font font;
  for (auto& glyph : font.coverage) {
    // A few vertical and horizontal strokes with soft edges.
    for (int stroke = 0; stroke < 3; ++stroke) {
      const bool vertical = random.below(2) == 0;
      const int at = vertical ? 1 + random.below(kGlyphWidth - 3) : 4 + random.below(kGlyphHeight - 8);
      const int from = vertical ? 4 + random.below(6) : 1 + random.below(4);
      const int to = vertical ? kGlyphHeight - 2 - random.below(6) : kGlyphWidth - 1 - random.below(4);
      for (int t = from; t < to; ++t) {
        const int x = vertical ? at : t;
        const int y = vertical ? t : at;
        glyph[y][x] = 255;
        if (vertical && x + 1 < kGlyphWidth) glyph[y][x + 1] = std::max<std::uint8_t>(glyph[y][x + 1], 96);
        if (!vertical && y + 1 < kGlyphHeight) glyph[y + 1][x] = std::max<std::uint8_t>(glyph[y + 1][x], 96);
      }
    }
  }
  return font;
}

// Lines of words set in the font, ragged on the right.
void text(Bitmap& image, Random& random, const Font& font, int x0, int y0, int w, int h, Pixel ink, Pixel paper,
          int lineHeight) {
  for (int line = y0 + lineHeight / 2; line + lineHeight <= y0 + h; line += lineHeight) {
    int x = x0 + 16;
    const int end = x0 + w - 16 - random.below(w / 3 + 1);
    while (x + kGlyphWidth < end) {
      const int letters = 2 + random.below(9);
      for (int l = 0; l < letters && x + kGlyphWidth < end; ++l, x += kGlyphWidth) {
        const auto& glyph = font.coverage[random.below(kGlyphCount)];
        for (int gy = 0; gy < kGlyphHeight; ++gy) {
          for (int gx = 0; gx < kGlyphWidth; ++gx) {
            const double t = glyph[gy][gx] / 255.0;
            if (t == 0) continue;
            const int px = x + gx;
            const int py = line + gy;
            if (px < 0 || py < 0 || px >= static_cast<int>(image.width()) || py >= static_cast<int>(image.height())) {
              continue;
            }
            image.set(static_cast<std::size_t>(px), static_cast<std::size_t>(py),
                      Pixel{clamp8(paper.b + (ink.b - paper.b) * t), clamp8(paper.g + (ink.g - paper.g) * t),
                            clamp8(paper.r + (ink.r - paper.r) * t), 255});
          }
        }
      }
      x += kGlyphWidth;  // the space between words
    }
  }
}

void window(Bitmap& image, Random& random, const Font& font, int x, int y, int w, int h, bool dark) {
  const Pixel frame = dark ? opaque(40, 40, 44) : opaque(236, 236, 236);
  const Pixel paper = dark ? opaque(30, 31, 36) : opaque(255, 255, 255);
  const Pixel ink = dark ? opaque(200, 210, 190) : opaque(20, 20, 20);
  fill(image, x - 2, y - 2, w + 4, h + 4, opaque(120, 120, 120));
  fill(image, x, y, w, 56, frame);
  const Pixel lights[] = {opaque(255, 95, 86), opaque(255, 189, 46), opaque(39, 201, 63)};
  for (int i = 0; i < 3; ++i) fill(image, x + 24 + i * 40, y + 18, 24, 24, lights[i]);
  fill(image, x, y + 56, w, h - 56, paper);
  text(image, random, font, x, y + 72, w, h - 80, ink, paper, 40);
}

}  // namespace

Bitmap synthetic_desktop(std::size_t width, std::size_t height) {
  Bitmap image = *Bitmap::create(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
  Random random;
  const Font font = make_font(random);
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);

  // Wallpaper: a smooth diagonal gradient.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = (x + y) / static_cast<double>(w + h);
      image.set(static_cast<std::size_t>(x), static_cast<std::size_t>(y),
                opaque(clamp8(40 + 90 * t), clamp8(60 + 30 * std::sin(t * 3)), clamp8(140 + 80 * (1 - t))));
    }
  }

  // A photo: smooth shapes with fine noise, which compresses poorly.
  for (int y = 900; y < 1500; ++y) {
    for (int x = 1900; x < 2700; ++x) {
      const double s = std::sin(x / 37.0) * std::cos(y / 23.0);
      const int n = random.below(17) - 8;
      image.set(static_cast<std::size_t>(x), static_cast<std::size_t>(y),
                opaque(clamp8(120 + 80 * s + n), clamp8(100 + 60 * std::cos(x / 51.0) + n), clamp8(90 + 50 * s - n)));
    }
  }

  window(image, random, font, 120, 140, 1500, 1000, false);
  window(image, random, font, 900, 500, 1300, 900, true);
  window(image, random, font, 2000, 160, 760, 640, false);

  // Menu bar with its items, and the dock with its icons.
  fill(image, 0, 0, w, 48, opaque(246, 246, 246));
  text(image, random, font, 0, -8, 1400, 48, opaque(0, 0, 0), opaque(246, 246, 246), 48);
  fill(image, 640, h - 140, 1600, 128, opaque(210, 215, 225));
  for (int i = 0; i < 14; ++i) {
    const int x0 = 668 + i * 112;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        image.set(static_cast<std::size_t>(x0 + x), static_cast<std::size_t>(h - 124 + y),
                  opaque(clamp8(40 * i + 2 * y), clamp8(200 - 2 * x), clamp8(90 + 11 * i + x)));
      }
    }
  }
  return image;
}

}  // namespace bench
