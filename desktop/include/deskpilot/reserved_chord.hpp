#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace deskpilot {

// A key chord that the host reserves for itself.
struct ReservedChord {
  std::string flags;  // "alt", "control", "meta", "shift" sorted and joined by "+"
  std::int64_t key = 0;  // virtual key code
  std::optional<std::string> character;
};

}  // namespace deskpilot
