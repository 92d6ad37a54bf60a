#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text_input_sources.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// The lowercased text that the key types together with the command key in
// the source's layout; nothing without a source or layout data, and nothing
// for a dead key (it types nothing on its first press).
std::optional<std::string> character(platform::TextInputSources& tis, std::uint16_t keyCode,
                                     const std::optional<platform::InputSource>& source);

// {"characters": [...]}: the character of the current keyboard layout, then
// that of the ASCII-capable one unless it is the same.
support::json::Value keyCharacters(platform::TextInputSources& tis, std::uint16_t keyCode);

}  // namespace deskpilot
