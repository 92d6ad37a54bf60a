#include <cstddef>
#include <string_view>

#include "digits.hpp"
#include "plain_run.hpp"
#include "support/json/reader.hpp"

namespace support::json {

using detail::hex_value;
using detail::is_digit;

// Skipping follows the grammar alone: numbers are not converted (so no range
// check) and escapes are not decoded, but nesting is limited as everywhere.
// Well-formed text, the common case, goes through one flat loop; anything
// that loop does not accept is skipped again from the value's start by the
// step-by-step reader, which finds and places the error.
ReadResult<void> Reader::skip_value() {
  const std::size_t start = index_;
  if (skip_well_formed()) return {};
  index_ = start;
  return skip_value_exactly();
}

// --- well-formed text, in one pass -------------------------------------------------

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The well-formed forms that skip_value_exactly accepts, each from `at` on;
// false for anything else.
bool skip_plain_string(std::string_view text, std::size_t& at) {
  while (true) {
    at += detail::plain_run_length(text.substr(at));
    if (at >= text.size()) return false;
    if (text[at] == '"') {
      ++at;
      return true;
    }
    if (text[at] != '\\' || text.size() - at < 2) return false;  // a control character, or the end
    switch (text[at + 1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        at += 2;
        break;
      case 'u':
        if (text.size() - at < 6) return false;
        for (std::size_t k = 2; k < 6; ++k) {
          if (hex_value(static_cast<unsigned char>(text[at + k])) < 0) return false;
        }
        at += 6;
        break;
      default:
        return false;
    }
  }
}

bool skip_plain_number(std::string_view text, std::size_t& at) {
  const auto digit_at = [&](std::size_t i) { return i < text.size() && is_digit(static_cast<unsigned char>(text[i])); };
  const auto digits = [&] {
    if (!digit_at(at)) return false;
    while (digit_at(at)) ++at;
    return true;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') {
    ++at;
    if (digit_at(at)) return false;
  } else if (!digits()) {
    return false;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return true;
}

bool skip_literal(std::string_view text, std::size_t& at) {
  for (std::string_view word : {"null", "true", "false"}) {
    if (text.substr(at, word.size()) == word) {
      at += word.size();
      return true;
    }
  }
  return false;
}

}  // namespace

bool Reader::skip_well_formed() {
  const std::string_view text = text_;
  std::size_t at = index_;
  const auto blanks = [&] {
    while (at < text.size() && is_blank(text[at])) ++at;
    return at < text.size();
  };
  // The open compounds, innermost last: true for an object. The nesting
  // limit leaves fewer than kMaxDepthLimit levels.
  bool objects[kMaxDepthLimit] = {};
  int depth = 0;
  enum class Next { Value, Key, AfterValue } next = Next::Value;
  while (true) {
    if (next == Next::AfterValue) {
      if (depth == 0) {
        index_ = at;
        return true;
      }
      if (!blanks()) return false;
      const bool object = objects[depth - 1];
      if (text[at] == ',') {
        ++at;
        next = object ? Next::Key : Next::Value;
      } else if (text[at] == (object ? '}' : ']')) {
        ++at;
        --depth;
      } else {
        return false;
      }
      continue;
    }
    if (next == Next::Key) {
      if (!blanks() || text[at] != '"') return false;
      ++at;
      if (!skip_plain_string(text, at) || !blanks() || text[at] != ':') return false;
      ++at;
      next = Next::Value;
      continue;
    }
    if (!blanks()) return false;
    const char c = text[at];
    if (c == '{' || c == '[') {
      // The step-by-step reader reports a nesting beyond the limit.
      if (depth + 1 >= remaining_depth_) return false;
      objects[depth++] = c == '{';
      ++at;
      if (!blanks()) return false;
      if (text[at] == (c == '{' ? '}' : ']')) {
        ++at;
        --depth;
        next = Next::AfterValue;
      } else {
        next = c == '{' ? Next::Key : Next::Value;
      }
      continue;
    }
    ++at;
    bool scalar = false;
    if (c == '"') {
      scalar = skip_plain_string(text, at);
    } else if (c == '-' || is_digit(static_cast<unsigned char>(c))) {
      --at;
      scalar = skip_plain_number(text, at);
    } else {
      --at;
      scalar = skip_literal(text, at);
    }
    if (!scalar) return false;
    next = Next::AfterValue;
  }
}

// --- step by step, finding and placing the error ----------------------------------

ReadResult<void> Reader::skip_value_exactly() {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  switch (*c) {
    case 'n':
      eat_char();
      return parse_ident("ull");
    case 't':
      eat_char();
      return parse_ident("rue");
    case 'f':
      eat_char();
      return parse_ident("alse");
    case '-':
      eat_char();
      return skip_number();
    case '"':
      eat_char();
      return skip_str();
    case '[':
    case '{': {
      if (auto r = enter_nesting(); !r) return r;
      eat_char();
      auto r = *c == '[' ? skip_array_body() : skip_object_body();
      leave_nesting();
      return r;
    }
    default:
      if (is_digit(*c)) return skip_number();
      return std::unexpected(peek_error(ErrorCode::ExpectedSomeValue));
  }
}

ReadResult<void> Reader::skip_number() {
  const unsigned char first = peek_or_null();
  if (peek()) eat_char();
  if (first == '0') {
    if (is_digit(peek_or_null())) return std::unexpected(peek_error(ErrorCode::InvalidNumber));
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek_or_null())) eat_char();
  } else {
    return std::unexpected(error(ErrorCode::InvalidNumber));
  }
  if (peek_or_null() == '.') {
    eat_char();
    if (!is_digit(peek_or_null())) return std::unexpected(peek_error(ErrorCode::InvalidNumber));
    while (is_digit(peek_or_null())) eat_char();
  }
  if (peek_or_null() == 'e' || peek_or_null() == 'E') {
    eat_char();
    if (peek_or_null() == '+' || peek_or_null() == '-') eat_char();
    const unsigned char d = peek_or_null();
    if (peek()) eat_char();
    if (!is_digit(d)) return std::unexpected(error(ErrorCode::InvalidNumber));
    while (is_digit(peek_or_null())) eat_char();
  }
  return {};
}

ReadResult<void> Reader::skip_str() {
  while (true) {
    index_ += detail::plain_run_length(text_.substr(index_));
    if (index_ >= text_.size()) return std::unexpected(error(ErrorCode::EofWhileParsingString));
    const auto c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      eat_char();
      return {};
    }
    if (c == '\\') {
      eat_char();
      auto e = next_char();
      if (!e) return std::unexpected(error(ErrorCode::EofWhileParsingString));
      switch (*e) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u':
          if (auto h = decode_hex_escape(); !h) return std::unexpected(h.error());
          break;
        default:
          return std::unexpected(error(ErrorCode::InvalidEscape));
      }
      continue;
    }
    // Only a control character is left.
    return std::unexpected(error(ErrorCode::ControlCharacterWhileParsingString));
  }
}

// After a skipped member: true at the closing bracket (consumed), false after
// a comma (consumed), or the error for anything else.
ReadResult<bool> Reader::skip_separator(unsigned char close, ErrorCode eof, ErrorCode expected) {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(eof));
  if (*c != close && *c != ',') return std::unexpected(peek_error(expected));
  eat_char();
  return *c == close;
}

ReadResult<void> Reader::skip_array_body() {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingList));
  if (*c == ']') {
    eat_char();
    return {};
  }
  while (true) {
    if (auto r = skip_value_exactly(); !r) return r;
    auto closed = skip_separator(']', ErrorCode::EofWhileParsingList, ErrorCode::ExpectedListCommaOrEnd);
    if (!closed) return std::unexpected(std::move(closed.error()));
    if (*closed) return {};
  }
}

ReadResult<void> Reader::skip_object_body() {
  auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingObject));
  if (*c == '}') {
    eat_char();
    return {};
  }
  while (true) {
    c = parse_whitespace();
    if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingObject));
    if (*c != '"') return std::unexpected(peek_error(ErrorCode::KeyMustBeAString));
    eat_char();
    if (auto r = skip_str(); !r) return r;
    if (auto r = parse_object_colon(); !r) return r;
    if (auto r = skip_value_exactly(); !r) return r;
    auto closed = skip_separator('}', ErrorCode::EofWhileParsingObject, ErrorCode::ExpectedObjectCommaOrEnd);
    if (!closed) return std::unexpected(std::move(closed.error()));
    if (*closed) return {};
  }
}

}  // namespace support::json
