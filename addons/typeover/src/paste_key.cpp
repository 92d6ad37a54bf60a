#include "typeover/paste_key.hpp"

#include <array>

#include "support/text/utf16.hpp"

namespace typeover {

namespace {

constexpr platform::CGKeyCode kLastKeyCode = 127;
// Room for what one key may type.
constexpr platform::UniCharCount kMaxUnits = 4;

}  // namespace

std::optional<std::u16string> commandCharacter(platform::TextInputSources& tis, platform::CGKeyCode keyCode,
                                               const platform::InputSource& source) {
  auto layout = tis.unicodeKeyLayoutData(source);
  if (!layout) return std::nullopt;
  std::uint32_t deadKeyState = 0;
  std::array<platform::UniChar, kMaxUnits> units{};
  platform::UniCharCount length = 0;
  platform::OSStatus status =
      tis.keyTranslate(*layout, keyCode, platform::kUCKeyActionDown, platform::kUCModifierCommand, tis.kbdType(),
                       platform::kUCKeyTranslateNoDeadKeysMask, &deadKeyState, units.size(), &length, units.data());
  if (status != platform::noErr || length == 0) return std::nullopt;
  return support::text::lowercase_utf16(std::u16string_view(units.data(), length));
}

std::optional<platform::CGKeyCode> findPasteKey(platform::TextInputSources& tis) {
  const std::optional<platform::InputSource> sources[] = {tis.copyCurrentKeyboardLayoutInputSource(),
                                                          tis.copyCurrentASCIICapableKeyboardLayoutInputSource()};
  for (const auto& source : sources) {
    if (!source) continue;
    for (platform::CGKeyCode code = 0; code <= kLastKeyCode; ++code) {
      if (commandCharacter(tis, code, *source) == u"v") return code;
    }
  }
  return std::nullopt;
}

bool pressCommand(platform::Events& events, platform::CGKeyCode keyCode) {
  auto source = events.createEventSource(platform::kCGEventSourceStatePrivate);
  const platform::EventSource* from = source ? &*source : nullptr;
  auto down = events.createKeyboardEvent(from, keyCode, true);
  auto up = events.createKeyboardEvent(from, keyCode, false);
  if (!down || !up) return false;
  down->setFlags(platform::kCGEventFlagMaskCommand);
  up->setFlags(platform::kCGEventFlagMaskCommand);
  events.post(platform::kCGSessionEventTap, *down);
  events.post(platform::kCGSessionEventTap, *up);
  return true;
}

}  // namespace typeover
