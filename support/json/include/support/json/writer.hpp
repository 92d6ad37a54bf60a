#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/json/text_sink.hpp"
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

// Compact JSON written piece by piece at the end of a string, for a caller
// that has its data at hand and would otherwise build a Value only to write
// it out: the same calls in the same order give the text `write` gives for
// the Value. The writer puts in the commas; the caller opens and closes
// every object and array and gives each member its key before its value.
// The string holds the text once the writer is gone, and must not be used
// while it writes.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : sink_(out) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter() { sink_.finish(); }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // A member's key; its value comes next.
  void key(std::string_view key);

  void null() { scalar("null"); }
  void boolean(bool b) {
    // Two literal puts rather than one of either text: a put of a known
    // length is a few stores, one of a length chosen at run time a call.
    if (b) {
      scalar("true");
    } else {
      scalar("false");
    }
  }
  void integer(std::int64_t i);
  void string(std::string_view text);
  // Like `write`, this fails on a number that is not finite, and the text
  // then stops short.
  [[nodiscard]] bool value(const Value& value);

 private:
  void separate() {
    if (after_value_) sink_.put(',');
  }
  void open(char mark) {
    separate();
    sink_.put(mark);
    after_value_ = false;
  }
  void close(char mark) {
    sink_.put(mark);
    after_value_ = true;
  }
  void scalar(std::string_view text) {
    separate();
    sink_.put(text);
    after_value_ = true;
  }

  detail::TextSink sink_;
  // A comma goes before the next key or item.
  bool after_value_ = false;
};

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
