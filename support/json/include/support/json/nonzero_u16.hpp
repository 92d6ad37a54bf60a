#pragma once

#include <cstdint>
#include <optional>

namespace support::json {

// A 16-bit value that is never 0: how ports are held. A default-made value
// is 1; records start from it before their reader fills them.
class NonZeroU16 {
 public:
  constexpr NonZeroU16() = default;

  static constexpr std::optional<NonZeroU16> from(std::uint64_t value) {
    if (value == 0 || value > 0xFFFF) return std::nullopt;
    return NonZeroU16(static_cast<std::uint16_t>(value));
  }

  constexpr std::uint16_t get() const { return value_; }

  friend constexpr bool operator==(NonZeroU16, NonZeroU16) = default;

 private:
  constexpr explicit NonZeroU16(std::uint16_t value) : value_(value) {}
  std::uint16_t value_ = 1;
};

}  // namespace support::json
