#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/json/error.hpp"
#include "support/json/number.hpp"

namespace support::json {

// Texts of the data errors raised while matching JSON values to records. They
// reach users word for word, so every reader builds them here.

// How a found value is described in "invalid type" and "invalid value".
std::string unexpected_null();
std::string unexpected_bool(bool value);
std::string unexpected_integer(std::int64_t value);
std::string unexpected_integer(std::uint64_t value);
std::string unexpected_float(double value);
std::string unexpected_number(const Number& number);
std::string unexpected_string(std::string_view value);
std::string unexpected_sequence();
std::string unexpected_map();

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

Error invalid_type(std::string_view unexpected, std::string_view expected);
Error invalid_value(std::string_view unexpected, std::string_view expected);
Error invalid_length(std::size_t length, std::string_view expected);
Error unknown_field(std::string_view field, std::span<const std::string_view> expected);
Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected);
Error missing_field(std::string_view field);
Error duplicate_field(std::string_view field);

// A double as the messages show it: shortest round-trip digits, plain
// notation with ".0" for moderate magnitudes, exponent notation ("1e300",
// "1.5e-7") for large and small ones.
std::string format_float_for_message(double value);

// A string in double quotes with quotation marks, reverse solidi, controls and
// invisible characters escaped ("\n", "\t", "\u{200b}", ...).
std::string debug_quote(std::string_view text);

}  // namespace support::json
