#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_input_sources.hpp"

namespace platform {

// What a simulated layout holds: for a modifier state and a key code, the
// text the key types; a dead key types nothing on its first press unless dead
// keys are turned off, and then types its own text.
class KeyLayoutData {
 public:
  struct Key {
    std::u16string text;
    bool dead = false;
  };
  std::map<std::pair<std::uint32_t, std::uint16_t>, Key> keys;  // (modifier state, key code)
};

}  // namespace platform

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

struct ScriptedKeyboardLayout {
  std::string sourceID;
  // Without layout data the source gives none (as some input methods do).
  bool hasLayoutData = true;
  KeyLayoutData layout;
};

// A U.S. layout: letters, digits and a few marks, the same with and without
// command (key code 9 types "v").
ScriptedKeyboardLayout usLayout();

// One UCKeyTranslate call as the stand-in saw it.
struct KeyTranslation {
  std::uint16_t keyCode = 0;
  std::uint16_t keyAction = 0;
  std::uint32_t modifierKeyState = 0;
  std::uint32_t keyboardType = 0;
  std::uint32_t options = 0;
  std::uint32_t deadKeyStateIn = 0;
  UniCharCount maxStringLength = 0;
};

// The simulated keyboard layouts. Untouched there is neither a current nor an
// ASCII-capable layout.
class SimKeyboardLayouts final : public TextInputSources {
 public:
  static constexpr std::uint8_t kDefaultKbdType = 40;

  void reset();
  void setCurrentLayout(std::optional<ScriptedKeyboardLayout> layout);
  void setASCIICapableLayout(std::optional<ScriptedKeyboardLayout> layout);
  void setKbdType(std::uint8_t type);
  std::vector<KeyTranslation> translations() const;

  std::optional<InputSource> copyCurrentKeyboardLayoutInputSource() override;
  std::optional<InputSource> copyCurrentASCIICapableKeyboardLayoutInputSource() override;
  std::shared_ptr<const KeyLayoutData> unicodeKeyLayoutData(const InputSource& source) override;
  std::uint8_t kbdType() override;
  OSStatus keyTranslate(const KeyLayoutData& layout, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
                        std::uint32_t modifierKeyState, std::uint32_t keyboardType, std::uint32_t keyTranslateOptions,
                        std::uint32_t* deadKeyState, UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar* unicodeString) override;

 private:
  static std::optional<InputSource> source(const std::optional<ScriptedKeyboardLayout>& scripted);

  mutable std::mutex mutex_;
  std::optional<ScriptedKeyboardLayout> current_;
  std::optional<ScriptedKeyboardLayout> asciiCapable_;
  std::uint8_t kbdType_ = kDefaultKbdType;
  std::vector<KeyTranslation> translations_;
};

}  // namespace platform::sim
