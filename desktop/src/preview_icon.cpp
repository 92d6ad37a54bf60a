#include "deskpilot/preview_icon.hpp"

#include "support/image/draw.hpp"
#include "support/image/png_encoder.hpp"

namespace deskpilot {

namespace {

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string iconText(std::span<const std::uint8_t> png) {
  if (png.size() > kPreviewIconMaxBytes) return std::string();
  return base64(png);
}

std::string previewIcon(platform::ApplicationIcons& icons, pid_t pid) {
  platform::CGImage icon = icons.icon(pid, kPreviewIconPixels, kPreviewIconPixels);
  if (!icon) return std::string();
  auto bitmap = support::image::Bitmap::create(kPreviewIconPixels, kPreviewIconPixels);
  if (!bitmap) return std::string();
  const auto side = static_cast<double>(kPreviewIconPixels);
  support::image::drawScaled(*bitmap, *icon, 0, 0, side, side);
  auto png = support::image::encodePng(*bitmap);
  if (!png) return std::string();
  return iconText(*png);
}

}  // namespace deskpilot
