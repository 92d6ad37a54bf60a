#pragma once

#include <cstdint>

namespace support::json {

// A JSON number as the reader classifies it: a non-negative integer that fits
// 64 bits, a negative integer that fits 64 bits, or anything else as a double
// (fractions, exponents, integers too large for 64 bits, and "-0").
struct Number {
  enum class Kind { U64, I64, F64 };
  Kind kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;

  static Number from_u64(std::uint64_t v) { return Number{Kind::U64, v, 0, 0.0}; }
  static Number from_i64(std::int64_t v) { return Number{Kind::I64, 0, v, 0.0}; }
  static Number from_f64(double v) { return Number{Kind::F64, 0, 0, v}; }

  bool is_integer() const { return kind != Kind::F64; }
  double as_double() const {
    switch (kind) {
      case Kind::U64:
        return static_cast<double>(u);
      case Kind::I64:
        return static_cast<double>(i);
      case Kind::F64:
        return f;
    }
    return f;
  }
  friend bool operator==(const Number&, const Number&) = default;
};

}  // namespace support::json
