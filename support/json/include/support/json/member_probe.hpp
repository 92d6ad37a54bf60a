#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json/reader.hpp"

namespace support::json {

// What a lenient probe looks for: one string member of the document's root
// record, read as the record `struct {record_name}` with that single field.
struct MemberProbe {
  std::string_view record_name;
  std::string_view key;
  bool required = true;
  // The nesting limit of the whole read, in Reader's terms.
  int depth_limit = Reader::kDepthLimit;
};

// Reads the whole text leniently for one string member. As an object, other
// members are skipped with their values (which must still be well-formed),
// a repeated key is a duplicate, a value other than a string (null included)
// is of the wrong type, and a required key left out is missing at the closing
// brace. As an array, the first element is the value (an empty array leaves
// it absent, or fails with "invalid length 0" when it is required) and the
// array must end after it. Only whitespace may follow the root value.
ReadResult<std::optional<std::string>> probe_string_member(std::string_view text, const MemberProbe& probe);

// A quick look, not a check: the string value of the root object's first
// member named `key`, reading no further than that value. The members before
// it are skipped (they must be well-formed); nothing is found when the root
// is not an object, the key is missing, anything before it is malformed or
// its value is not a string. What follows is not read, so a caller confirms
// the value by reading the whole text before relying on it.
std::optional<std::string> peek_string_member(std::string_view text, std::string_view key);

}  // namespace support::json
