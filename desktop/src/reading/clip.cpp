#include "reading/clip.hpp"

namespace deskpilot {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`, and its UTF-16 units.
std::pair<std::size_t, std::size_t> sequence(unsigned char lead) {
  if (lead < 0x80) return {1, 1};
  if (lead >= 0xF0) return {4, 2};
  if (lead >= 0xE0) return {3, 1};
  if (lead >= 0xC0) return {2, 1};
  return {1, 1};  // a stray continuation byte counts as one unit
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [bytes, n] = sequence(static_cast<unsigned char>(text[i]));
    i += bytes;
    units += n;
  }
  return units;
}

support::json::Value clipText(std::string_view text, std::int64_t limit, bool& truncated) {
  std::size_t max = limit > 0 ? static_cast<std::size_t>(limit) : 0;
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [bytes, n] = sequence(static_cast<unsigned char>(text[i]));
    // A pair that would reach past the limit goes whole, so no lone high
    // surrogate is left at the end.
    if (units + n > max) {
      truncated = true;
      return std::string(text.substr(0, i));
    }
    units += n;
    i += bytes;
  }
  return std::string(text);
}

support::json::Value clip(const std::optional<platform::CFValue>& value, std::int64_t limit, bool& truncated) {
  if (!value || !value->isString()) return nullptr;
  return clipText(value->string(), limit, truncated);
}

}  // namespace deskpilot
