#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/json/error.hpp"
#include "support/json/number.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace support::json {

template <class T>
using ReadResult = support::Result<T, Error>;

// A pull reader over one JSON text, with the behaviour users see in request
// errors: the exact messages, the position rules and the nesting limit.
//
// Positions. `error()` reports the place of the last byte consumed (the line
// is 1 + the line feeds before it, the column the bytes since the last line
// feed); `peek_error()` the place of the next, unconsumed byte. A syntax error
// is raised at the offending byte; a data error (a value that does not fit)
// carries no position until `fix_position()` gives it the place of the bytes
// consumed so far, so a wrong value is reported at the last byte of its token
// and a missing field at the closing brace.
//
// Compound values are opened with `begin_compound` (or `begin_array`,
// `begin_object`), walked with `next_key`/`parse_object_colon` or
// `next_element`, and closed with `finish_compound`, which consumes the
// closing bracket before a body failure receives its position, and restores
// the nesting depth. Readers do not write that loop themselves: they walk
// with for_each_element and for_each_member (compound_walk.hpp).
class Reader {
 public:
  // Nesting: opening the kDepthLimit-th level of arrays and objects (the
  // outermost value being the first) fails with "recursion limit exceeded".
  static constexpr int kDepthLimit = 128;
  // A reader may be given any limit from 1 to this one instead.
  static constexpr int kMaxDepthLimit = 2 * kDepthLimit;

  explicit Reader(std::string_view text, int depth_limit = kDepthLimit)
      : text_(text), remaining_depth_(std::clamp(depth_limit, 1, kMaxDepthLimit)) {}
  explicit Reader(const char* text, int depth_limit = kDepthLimit) : Reader(std::string_view(text), depth_limit) {}
  // The reader only views its text; a temporary would dangle.
  explicit Reader(std::string&&, int = kDepthLimit) = delete;

  // --- position and errors -------------------------------------------------
  std::size_t offset() const { return index_; }
  // Moves on to `offset`, where a value skipped earlier in the same text
  // ended; the caller vouches for that.
  void resume_at(std::size_t offset) { index_ = offset; }
  Error error(ErrorCode code) const;
  Error peek_error(ErrorCode code) const;
  Error fix_position(Error err) const;

  // --- bytes ----------------------------------------------------------------
  // Skips blanks, tabs, line feeds and carriage returns; gives the next byte.
  std::optional<unsigned char> parse_whitespace() {
    // Most tokens follow one another directly; every blank is 0x20 or below.
    if (index_ < text_.size() && static_cast<unsigned char>(text_[index_]) > ' ') {
      return static_cast<unsigned char>(text_[index_]);
    }
    return skip_whitespace();
  }
  std::optional<unsigned char> peek() const {
    if (index_ < text_.size()) return static_cast<unsigned char>(text_[index_]);
    return std::nullopt;
  }
  void eat_char() { ++index_; }

  // Fails with "trailing characters" unless only whitespace is left.
  ReadResult<void> end();

  // --- scalars ----------------------------------------------------------------
  // Each reads one value of its JSON type, or fails: a value of another type
  // gives "invalid type: {found}, expected {expected}" at that value.
  ReadResult<std::string> read_string(std::string_view expected);
  ReadResult<bool> read_bool(std::string_view expected);
  ReadResult<Number> read_number(std::string_view expected);

  // Any JSON value, held as read (objects keep their key order; a repeated
  // key keeps its first place and takes the last value).
  ReadResult<Value> read_value();

  // Checks the grammar of one value and drops it, as lenient readers do with
  // keys they do not know; nesting is limited as for any other read.
  ReadResult<void> skip_value();

  // The "invalid type" failure for the value that starts at the next byte,
  // with the value's own description (the value is consumed as far as it
  // needs to be described).
  Error peek_invalid_type(std::string_view expected);

  // --- compound values --------------------------------------------------------
  enum class Compound { Array, Object };
  // Opens an array or object (counting one level of nesting), or fails with
  // the invalid-type error for any other value.
  ReadResult<Compound> begin_compound(std::string_view expected);
  // The same for a value that must be an array (a list) or an object (a map).
  ReadResult<void> begin_array(std::string_view expected);
  ReadResult<void> begin_object(std::string_view expected);
  // Closes what `begin_compound` opened. With a body failure, the closing
  // bracket is still looked for (so data errors are placed after it) and the
  // body failure wins; otherwise a missing or misplaced bracket is the error.
  ReadResult<void> finish_compound(Compound kind, ReadResult<void> body);
  // Closes an object that `begin_object` opened as a one-key choice (an
  // alternative's name and its value). The nesting depth is restored; after
  // a body failure nothing more is read, so a failure without a position is
  // placed where the enclosing value stops; otherwise the closing brace must
  // follow at once ("expected value" where anything else stands).
  ReadResult<void> finish_choice(ReadResult<void> body);

  // Object members: the next key, or nothing at the closing brace (which is
  // left for `finish_compound`). `first` tracks the comma rule.
  ReadResult<std::optional<std::string>> next_key(bool& first);
  ReadResult<void> parse_object_colon();
  // Array elements: true when an element starts at the next byte, false at
  // the closing bracket.
  ReadResult<bool> next_element(bool& first);

 private:
  struct Position {
    std::size_t line;
    std::size_t column;
  };
  Position position_of_index(std::size_t i) const;

  std::optional<unsigned char> skip_whitespace();
  // Reading and skipping, which live in separate files, both take bytes
  // one at a time through these.
  std::optional<unsigned char> next_char() {
    auto c = peek();
    if (c) ++index_;
    return c;
  }
  unsigned char peek_or_null() const { return peek().value_or(0); }
  ReadResult<void> parse_ident(std::string_view rest);
  ReadResult<Number> parse_integer(bool positive);
  ReadResult<Number> scan_float(std::size_t start, bool positive);
  ReadResult<std::string> parse_str();
  ReadResult<std::string> parse_str_from(std::size_t run_start);
  ReadResult<void> parse_escape(std::string& out);
  ReadResult<std::uint16_t> decode_hex_escape();
  ReadResult<void> parse_unicode_escape(std::string& out);
  ReadResult<Compound> open_compound(std::string_view expected, bool arrays, bool objects);
  ReadResult<void> end_seq();
  ReadResult<void> end_map();
  ReadResult<void> enter_nesting();
  void leave_nesting() { ++remaining_depth_; }

  // Skipping, in skip_value.cpp.
  // One well-formed value in a single pass; false (position unspecified) for
  // anything skip_value_exactly would have to look at more closely.
  bool skip_well_formed();
  ReadResult<void> skip_value_exactly();
  ReadResult<void> skip_number();
  ReadResult<void> skip_str();
  ReadResult<bool> skip_separator(unsigned char close, ErrorCode eof, ErrorCode expected);
  ReadResult<void> skip_array_body();
  ReadResult<void> skip_object_body();

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = kDepthLimit;
};

// Reads one whole JSON document: a value followed by whitespace only.
ReadResult<Value> parse(std::string_view text);

}  // namespace support::json
