#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// For eight bytes in one word, a mask with the top bit set in each byte that
// ends a run: a byte with its top three bits clear (below 0x20), '"' or
// '\\'. Above the first such byte the mask may hold false marks (a borrow
// runs on), so only its lowest mark is used.
inline std::uint64_t run_end_marks(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return zero_bytes(word & (kOnes * 0xE0)) | zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\'));
}

// The first byte from `from` on that ends a run, or `size`.
inline std::size_t scan_bytes(const char* data, std::size_t from, std::size_t size) {
  while (from < size && !kEndsPlainRun[static_cast<unsigned char>(data[from])]) ++from;
  return from;
}

#if defined(__SSE2__)
// For the sixteen bytes at `at`: a bit for each byte that ends a run, and in
// `high` a bit for each byte above 0x7F.
inline unsigned run_end_marks_16(const char* at, unsigned& high) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Unsigned bytes up to 0x1F are those the minimum leaves unchanged.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i ends = _mm_or_si128(
      control, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}
#endif

// The length of the plain run at the start of the text: sixteen bytes at a
// time where SSE2 is there (every x86-64), then eight at a time. With
// kNoteNonAscii, also whether the run holds a byte above 0x7F (which the
// reader must then check as UTF-8; the bytes after the run do not count).
template <bool kNoteNonAscii>
inline std::size_t scan_plain_run(std::string_view text, bool& non_ascii) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; size - i >= 16; i += 16) {
    unsigned high = 0;
    if (const unsigned marks = run_end_marks_16(data + i, high); marks != 0) {
      const auto end = static_cast<unsigned>(std::countr_zero(marks));
      if constexpr (kNoteNonAscii) non_ascii = non_ascii || (high & ((1u << end) - 1)) != 0;
      return i + end;
    }
    if constexpr (kNoteNonAscii) non_ascii = non_ascii || high != 0;
  }
#endif
  const std::size_t end = [&] {
    std::size_t at = i;
    for (; size - at >= 8; at += 8) {
      if (const std::uint64_t marks = run_end_marks(data + at); marks != 0) {
        // The lowest mark is the first byte in memory order on little-endian
        // machines; elsewhere the bytes are looked at one by one.
        if constexpr (std::endian::native == std::endian::little) return at + std::countr_zero(marks) / 8;
        return scan_bytes(data, at, size);
      }
    }
    return scan_bytes(data, at, size);
  }();
  if constexpr (kNoteNonAscii) {
    for (; i < end && !non_ascii; ++i) non_ascii = static_cast<unsigned char>(data[i]) > 0x7F;
  }
  return end;
}

inline std::size_t plain_run_length(std::string_view text) {
  bool not_asked = false;
  return scan_plain_run<false>(text, not_asked);
}

inline std::size_t plain_run_length(std::string_view text, bool& non_ascii) {
  return scan_plain_run<true>(text, non_ascii);
}

}  // namespace support::json::detail
