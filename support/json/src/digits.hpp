#pragma once

// The digits of JSON numbers and of \u escapes, which reading and skipping
// both look at.
namespace support::json::detail {

inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1 for any other byte.
inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace support::json::detail
