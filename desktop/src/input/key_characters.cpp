#include "input/key_characters.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "support/text/utf16.hpp"

namespace deskpilot {

namespace {
// Room for what one key may type.
constexpr platform::UniCharCount kMaxUnits = 4;
}  // namespace

std::optional<std::string> character(platform::TextInputSources& tis, std::uint16_t keyCode,
                                     const std::optional<platform::InputSource>& source) {
  if (!source) return std::nullopt;
  auto layout = tis.unicodeKeyLayoutData(*source);
  if (!layout) return std::nullopt;
  std::uint32_t deadKeyState = 0;
  std::array<platform::UniChar, kMaxUnits> units{};
  platform::UniCharCount length = 0;
  // Options 0: dead keys are processed.
  platform::OSStatus status =
      tis.keyTranslate(*layout, keyCode, platform::kUCKeyActionDown, platform::kUCModifierCommand, tis.kbdType(), 0,
                       &deadKeyState, units.size(), &length, units.data());
  if (status != platform::noErr || length == 0) return std::nullopt;
  auto lower = support::text::lowercase_utf16(std::u16string_view(units.data(), length));
  if (!lower) return std::nullopt;
  return support::text::utf8_from_utf16(*lower);
}

support::json::Value keyCharacters(platform::TextInputSources& tis, std::uint16_t keyCode) {
  const std::optional<platform::InputSource> sources[] = {tis.copyCurrentKeyboardLayoutInputSource(),
                                                          tis.copyCurrentASCIICapableKeyboardLayoutInputSource()};
  std::vector<std::string> found;
  for (const auto& source : sources) {
    auto text = character(tis, keyCode, source);
    if (text && std::find(found.begin(), found.end(), *text) == found.end()) found.push_back(std::move(*text));
  }
  support::json::Array list;
  for (auto& text : found) list.emplace_back(std::move(text));
  return support::json::Object{{"characters", std::move(list)}};
}

}  // namespace deskpilot
