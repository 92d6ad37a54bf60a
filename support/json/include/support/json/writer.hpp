#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/json/value.hpp"
#include "support/result.hpp"

namespace support::json {

struct WriteOptions {
  // Members of every object in ascending byte order of their keys, instead
  // of insertion order.
  bool sort_keys = false;
};

enum class WriteError { NonFiniteNumber };

// Compact JSON: no blanks, no line ends. Doubles are written in their
// shortest round-trip form (integral ones without ".0"); NaN and infinities
// cannot be written.
support::Result<std::string, WriteError> write(const Value& value, WriteOptions options = {});

// The text of `write(value)` in `out`, in place of what it held, in the
// storage `out` already has: a caller writing many values one after another
// reuses one buffer instead of growing a new string for each. On failure
// `out` holds nothing.
support::Result<void, WriteError> write_into(std::string& out, const Value& value);

// The byte length of `write(value)`, found without building the text.
support::Result<std::size_t, WriteError> written_size(const Value& value);

// A text in storage from std::malloc, ending in a NUL byte that `size` does
// not count; the receiver releases it with std::free.
struct MallocedText {
  char* text = nullptr;  // null when memory ran out
  std::size_t size = 0;
};

// The text of `write(value)` in storage from std::malloc, for a text handed
// on to C callers: written in one pass, into storage that grows without
// copying a large text.
support::Result<MallocedText, WriteError> write_malloced(const Value& value);

// Appends `text` as a JSON string: quotation mark and reverse solidus escaped,
// \b \f \n \r \t by name, other controls as \u00xx, the rest as UTF-8.
void append_quoted(std::string& out, std::string_view text);
std::string quoted(std::string_view text);

// The shortest text that reads back as `value` (finite values only).
std::string format_double(double value);

}  // namespace support::json
