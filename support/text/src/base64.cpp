#include "support/text/base64.hpp"

#include <array>
#include <cstdint>

namespace support::text {
namespace {

constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kTable = make_table();

}  // namespace

support::Result<std::string, Base64Error> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return support::Unexpected(Base64Error::InvalidLength);

  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  }

  std::string out;
  out.reserve(text.size() / 4 * 3);
  const std::size_t data_len = text.size() - padding;
  std::uint32_t acc = 0;
  std::size_t bits = 0;
  for (std::size_t i = 0; i < data_len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::int8_t v = kTable[c];
    if (v == kInvalid) {
      return support::Unexpected(c == '=' ? Base64Error::InvalidPadding : Base64Error::InvalidCharacter);
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Left-over bits of the last group are padding and must be zero.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    return support::Unexpected(Base64Error::NonZeroTrailingBits);
  }
  return out;
}

}  // namespace support::text
