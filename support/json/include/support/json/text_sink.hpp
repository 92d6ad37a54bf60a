#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace support::json::detail {

// Writes straight into a string's own storage, which grows ahead of the
// text; `finish` cuts it back to the text's length. Where the text goes next
// and the room left are kept here rather than asked of the string for every
// byte: a store through a char pointer may alias the string, so the compiler
// would otherwise load its pointer and size again after each one. Until
// `finish`, the string must not be touched otherwise.
class TextSink {
 public:
  explicit TextSink(std::string& out) : out_(out), at_(out.data() + out.size()), end_(at_) {}
  void finish() { out_.resize(used()); }

  void put(char c) {
    if (at_ == end_) grow(1);
    *at_++ = c;
  }
  void put(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no storage at all
    if (room() < text.size()) grow(text.size());
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // The text in quotation marks, needing no escape.
  void put_quoted(std::string_view text) { put_between('"', text, '"', 0); }
  // A member's key that needs no escape, and the colon after it.
  void put_key(std::string_view key) {
    put_between('"', key, '"', 1);
    *at_++ = ':';
  }

 private:
  std::size_t used() const { return static_cast<std::size_t>(at_ - out_.data()); }
  std::size_t room() const { return static_cast<std::size_t>(end_ - at_); }

  // The text between its marks, with room left for `after` bytes more.
  void put_between(char open, std::string_view text, char close, std::size_t after) {
    if (room() < text.size() + 2 + after) grow(text.size() + 2 + after);
    at_[0] = open;
    if (!text.empty()) std::memcpy(at_ + 1, text.data(), text.size());
    at_[text.size() + 1] = close;
    at_ += text.size() + 2;
  }

  void grow(std::size_t more) {
    const std::size_t used = this->used();
    out_.resize(std::max(2 * out_.size(), used + more + 64));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* at_;
  char* end_;
};

}  // namespace support::json::detail
