#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace seatbelt_common::detail {

// The code point of the well-formed UTF-8 sequence at `pos`, advancing
// `pos` past it; otherwise nothing, with `pos` advanced past the longest
// prefix of a well-formed sequence (at least one byte).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// `text` with each ill-formed part replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

}  // namespace seatbelt_common::detail
