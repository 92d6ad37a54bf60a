#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/screen_capture.hpp"

namespace deskpilot {

// The icon's side in pixels and the largest PNG that is passed on.
inline constexpr std::size_t kPreviewIconPixels = 72;
inline constexpr std::size_t kPreviewIconMaxBytes = 0x8000;

// The application's icon as Base64 PNG text, drawn at 72 by 72 pixels;
// empty text when there is none, it cannot be drawn, or the PNG is too big.
std::string previewIcon(platform::ApplicationIcons& icons, pid_t pid);

// Base64 text (standard alphabet, no line breaks) of a PNG no bigger than
// kPreviewIconMaxBytes; empty text for a bigger one.
std::string iconText(std::span<const std::uint8_t> png);

}  // namespace deskpilot
