#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

using OSStatus = std::int32_t;
using UniChar = char16_t;
using UniCharCount = std::size_t;

inline constexpr OSStatus noErr = 0;
// paramErr: UCKeyTranslate refuses a bad layout or argument with it.
inline constexpr OSStatus paramErr = -50;

// UCKeyTranslate key actions and options.
inline constexpr std::uint16_t kUCKeyActionDown = 0;
inline constexpr std::uint16_t kUCKeyActionUp = 1;
inline constexpr std::uint16_t kUCKeyActionAutoKey = 2;
inline constexpr std::uint16_t kUCKeyActionDisplay = 3;
inline constexpr std::uint32_t kUCKeyTranslateNoDeadKeysMask = 1;

// Modifier states in the layout's encoding: the Carbon modifier bits shifted
// right by 8, so the command key alone is 1.
inline constexpr std::uint32_t kUCModifierCommand = 1;
inline constexpr std::uint32_t kUCModifierShift = 2;
inline constexpr std::uint32_t kUCModifierOption = 8;
inline constexpr std::uint32_t kUCModifierControl = 16;

// The Unicode key layout data of an input source (kTISPropertyUnicodeKeyLayoutData).
class KeyLayoutData;

// A text input source (TISInputSourceRef).
struct InputSource {
  std::string sourceID;  // kTISPropertyInputSourceID
  std::shared_ptr<const KeyLayoutData> layoutData;
};

// The text-input-source and keyboard-layout services.
class TextInputSources {
 public:
  virtual ~TextInputSources() = default;

  virtual std::optional<InputSource> copyCurrentKeyboardLayoutInputSource() = 0;
  virtual std::optional<InputSource> copyCurrentASCIICapableKeyboardLayoutInputSource() = 0;
  // TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData): null
  // when the source has none.
  virtual std::shared_ptr<const KeyLayoutData> unicodeKeyLayoutData(const InputSource& source) = 0;
  // LMGetKbdType.
  virtual std::uint8_t kbdType() = 0;
  // UCKeyTranslate: writes at most `maxStringLength` units and their count.
  virtual OSStatus keyTranslate(const KeyLayoutData& layout, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
                                std::uint32_t modifierKeyState, std::uint32_t keyboardType,
                                std::uint32_t keyTranslateOptions, std::uint32_t* deadKeyState,
                                UniCharCount maxStringLength, UniCharCount* actualStringLength,
                                UniChar* unicodeString) = 0;
};

}  // namespace platform
