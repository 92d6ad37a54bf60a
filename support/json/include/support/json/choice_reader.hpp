#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "support/json/tracked_reader.hpp"

namespace support::json {

// A choice among alternatives that each carry a value, written as an object
// with exactly one key that names the alternative: {"localhost": 8080}.
// `names` are the alternatives in declared order; `read_value` reads the
// value of the alternative at the given position, with the reader standing
// at it.
//
// The rules:
// - an object: its key must be a string ("key must be a string") naming an
//   alternative ("unknown variant" otherwise, placed at the key's end); a
//   colon and the value follow, the value read one segment further in, under
//   the alternative's name; then the closing brace at once ("expected
//   value" where a second key starts). An empty object fails with "expected
//   value" at its brace. The object counts one level of nesting.
// - a bare string: a name alone carries no value, so a known name fails with
//   "invalid type: unit variant, expected newtype variant" under that name
//   (placed where the enclosing value stops), and any other string with
//   "unknown variant";
// - anything else, null included: "expected value".
// Failures of the key itself are the choice's own, under its path.
ReadResult<void> read_choice(TrackedReader& tr, std::span<const std::string_view> names,
                             const std::function<ReadResult<void>(std::size_t)>& read_value);

}  // namespace support::json
