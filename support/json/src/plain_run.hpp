#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The bytes a JSON string can hold as they are: all but the quotation mark,
// the reverse solidus and the control characters below 0x20. Reading and
// writing both look for the end of such a run, so they share one scan that
// takes eight bytes at a time.
namespace support::json::detail {

inline constexpr std::array<bool, 256> kEndsPlainRun = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

// Sixteen bytes at once where the compiler has vector types (GCC and Clang
// on every target we build for); otherwise the eight-byte form below.
#if defined(__GNUC__) || defined(__clang__)
inline bool chunk16_ends_plain_run(const char* at) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  const auto ends = (bytes < 0x20) | (bytes == '"') | (bytes == '\\');
  std::uint64_t halves[2];
  std::memcpy(halves, &ends, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}
#else
inline bool chunk8_ends_plain_run(const char* at);
inline bool chunk16_ends_plain_run(const char* at) { return chunk8_ends_plain_run(at) || chunk8_ends_plain_run(at + 8); }
#endif

// Eight bytes in one word: a byte below 0x20 has its top three bits clear.
inline bool chunk8_ends_plain_run(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  return has_zero_byte(word & (kOnes * 0xE0)) || has_zero_byte(word ^ (kOnes * '"')) ||
         has_zero_byte(word ^ (kOnes * '\\'));
}

// The first byte from `from` on that ends a run, or `size`.
inline std::size_t scan_bytes(const char* data, std::size_t from, std::size_t size) {
  while (from < size && !kEndsPlainRun[static_cast<unsigned char>(data[from])]) ++from;
  return from;
}

// The length of the plain run at the start of the text. Chunks find where
// the run ends; the bytes of that chunk are then looked at one by one.
inline std::size_t plain_run_length(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (size < 8) return scan_bytes(data, 0, size);
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    if (chunk16_ends_plain_run(data + i)) return scan_bytes(data, i, size);
  }
  for (; size - i >= 8; i += 8) {
    if (chunk8_ends_plain_run(data + i)) return scan_bytes(data, i, size);
  }
  // Fewer than eight bytes are left: the last eight overlap plain ones.
  if (i == size || !chunk8_ends_plain_run(data + size - 8)) return size;
  return scan_bytes(data, i, size);
}

}  // namespace support::json::detail
