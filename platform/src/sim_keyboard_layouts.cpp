#include <string_view>

#include "platform/sim/keyboard_layouts.hpp"

namespace platform::sim {

ScriptedKeyboardLayout usLayout() {
  // Virtual key codes of the ANSI keyboard.
  static constexpr std::pair<std::uint16_t, char16_t> kKeys[] = {
      {0, u'a'},   {1, u's'},  {2, u'd'},  {3, u'f'},  {4, u'h'},  {5, u'g'},   {6, u'z'},  {7, u'x'},
      {8, u'c'},   {9, u'v'},  {11, u'b'}, {12, u'q'}, {13, u'w'}, {14, u'e'},  {15, u'r'}, {16, u'y'},
      {17, u't'},  {18, u'1'}, {19, u'2'}, {20, u'3'}, {21, u'4'}, {22, u'6'},  {23, u'5'}, {24, u'='},
      {25, u'9'},  {26, u'7'}, {27, u'-'}, {28, u'8'}, {29, u'0'}, {30, u']'},  {31, u'o'}, {32, u'u'},
      {33, u'['},  {34, u'i'}, {35, u'p'}, {37, u'l'}, {38, u'j'}, {39, u'\''}, {40, u'k'}, {41, u';'},
      {42, u'\\'}, {43, u','}, {44, u'/'}, {45, u'n'}, {46, u'm'}, {47, u'.'},  {49, u' '}, {50, u'`'},
  };
  ScriptedKeyboardLayout scripted;
  scripted.sourceID = "com.apple.keylayout.US";
  for (const auto& [code, ch] : kKeys) {
    scripted.layout.keys[{0, code}] = {std::u16string(1, ch), false};
    scripted.layout.keys[{kUCModifierCommand, code}] = {std::u16string(1, ch), false};
  }
  return scripted;
}

void SimKeyboardLayouts::reset() {
  std::scoped_lock lock(mutex_);
  current_.reset();
  asciiCapable_.reset();
  kbdType_ = kDefaultKbdType;
  translations_.clear();
}

void SimKeyboardLayouts::setCurrentLayout(std::optional<ScriptedKeyboardLayout> layout) {
  std::scoped_lock lock(mutex_);
  current_ = std::move(layout);
}

void SimKeyboardLayouts::setASCIICapableLayout(std::optional<ScriptedKeyboardLayout> layout) {
  std::scoped_lock lock(mutex_);
  asciiCapable_ = std::move(layout);
}

void SimKeyboardLayouts::setKbdType(std::uint8_t type) {
  std::scoped_lock lock(mutex_);
  kbdType_ = type;
}

std::vector<KeyTranslation> SimKeyboardLayouts::translations() const {
  std::scoped_lock lock(mutex_);
  return translations_;
}

std::optional<InputSource> SimKeyboardLayouts::source(const std::optional<ScriptedKeyboardLayout>& scripted) {
  if (!scripted) return std::nullopt;
  InputSource s;
  s.sourceID = scripted->sourceID;
  if (scripted->hasLayoutData) s.layoutData = std::make_shared<const KeyLayoutData>(scripted->layout);
  return s;
}

std::optional<InputSource> SimKeyboardLayouts::copyCurrentKeyboardLayoutInputSource() {
  std::scoped_lock lock(mutex_);
  return source(current_);
}

std::optional<InputSource> SimKeyboardLayouts::copyCurrentASCIICapableKeyboardLayoutInputSource() {
  std::scoped_lock lock(mutex_);
  return source(asciiCapable_);
}

std::shared_ptr<const KeyLayoutData> SimKeyboardLayouts::unicodeKeyLayoutData(const InputSource& source) {
  return source.layoutData;
}

std::uint8_t SimKeyboardLayouts::kbdType() {
  std::scoped_lock lock(mutex_);
  return kbdType_;
}

OSStatus SimKeyboardLayouts::keyTranslate(const KeyLayoutData& layout, std::uint16_t virtualKeyCode,
                                          std::uint16_t keyAction, std::uint32_t modifierKeyState,
                                          std::uint32_t keyboardType, std::uint32_t keyTranslateOptions,
                                          std::uint32_t* deadKeyState, UniCharCount maxStringLength,
                                          UniCharCount* actualStringLength, UniChar* unicodeString) {
  {
    std::scoped_lock lock(mutex_);
    translations_.push_back({virtualKeyCode, keyAction, modifierKeyState, keyboardType, keyTranslateOptions,
                             deadKeyState ? *deadKeyState : 0, maxStringLength});
  }
  if (!deadKeyState || !actualStringLength || (maxStringLength > 0 && !unicodeString) ||
      keyAction > kUCKeyActionDisplay) {
    return paramErr;
  }
  *actualStringLength = 0;
  // Releases type nothing.
  if (keyAction == kUCKeyActionUp) return noErr;
  auto it = layout.keys.find({modifierKeyState, virtualKeyCode});
  if (it == layout.keys.end()) {
    *deadKeyState = 0;
    return noErr;
  }
  const KeyLayoutData::Key& key = it->second;
  bool processDeadKeys = (keyTranslateOptions & kUCKeyTranslateNoDeadKeysMask) == 0;
  if (key.dead && processDeadKeys && *deadKeyState == 0) {
    // The first press only arms the dead key.
    *deadKeyState = 1;
    return noErr;
  }
  *deadKeyState = 0;
  UniCharCount n = key.text.size() < maxStringLength ? key.text.size() : maxStringLength;
  for (UniCharCount i = 0; i < n; ++i) unicodeString[i] = key.text[i];
  *actualStringLength = n;
  return noErr;
}

}  // namespace platform::sim
