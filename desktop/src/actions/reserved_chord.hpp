#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/json/value.hpp"

namespace deskpilot {

// A key chord that the host reserves for itself.
struct ReservedChord {
  std::string flags;     // "alt", "control", "meta", "shift" sorted and joined by "+"
  std::int64_t key = 0;  // virtual key code
  std::optional<std::string> character;

  // "flags" and "key" are required, "character" may be absent or null.
  static std::optional<ReservedChord> fromJson(const support::json::Value& value);
};

}  // namespace deskpilot
