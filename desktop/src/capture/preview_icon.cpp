#include "capture/preview_icon.hpp"

#include "support/image/draw.hpp"
#include "support/image/png_encoder.hpp"
#include "support/text/base64.hpp"

namespace deskpilot {

std::string iconText(std::span<const std::uint8_t> png) {
  if (png.size() > kPreviewIconMaxBytes) return std::string();
  return support::text::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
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
