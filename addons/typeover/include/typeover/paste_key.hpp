#pragma once

#include <optional>
#include <string>

#include "platform/services.hpp"

namespace typeover {

// The lowercased text the key types with command in the source's layout.
std::optional<std::u16string> commandCharacter(platform::TextInputSources& tis, platform::CGKeyCode keyCode,
                                               const platform::InputSource& source);

// The key that types "v" with command: the current layout first, then the
// ASCII-capable one; lower key codes first.
std::optional<platform::CGKeyCode> findPasteKey(platform::TextInputSources& tis);

// Presses and releases the key with command, from a private event source;
// false when either event could not be made (then nothing is posted).
bool pressCommand(platform::Events& events, platform::CGKeyCode keyCode);

}  // namespace typeover
