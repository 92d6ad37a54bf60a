#include "support/json/reader.hpp"

#include <cmath>
#include <cstdint>

#include "digits.hpp"
#include "plain_run.hpp"
#include "support/json/compound_walk.hpp"
#include "support/json/messages.hpp"
#include "support/text/c_number.hpp"
#include "support/text/utf8.hpp"

namespace support::json {

using detail::hex_value;
using detail::is_digit;

namespace {

void push_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// --- positions -----------------------------------------------------------------

Reader::Position Reader::position_of_index(std::size_t i) const {
  Position p{1, 0};
  for (std::size_t k = 0; k < i && k < text_.size(); ++k) {
    if (text_[k] == '\n') {
      ++p.line;
      p.column = 0;
    } else {
      ++p.column;
    }
  }
  return p;
}

Error Reader::error(ErrorCode code) const {
  const auto p = position_of_index(index_);
  return Error::syntax(code, p.line, p.column);
}

Error Reader::peek_error(ErrorCode code) const {
  const auto p = position_of_index(std::min(text_.size(), index_ + 1));
  return Error::syntax(code, p.line, p.column);
}

Error Reader::fix_position(Error err) const {
  if (err.line == 0) {
    const auto p = position_of_index(index_);
    err.line = p.line;
    err.column = p.column;
  }
  return err;
}

// --- bytes ----------------------------------------------------------------------

std::optional<unsigned char> Reader::skip_whitespace() {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  std::size_t i = index_;
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      index_ = i;
      return c;
    }
  }
  index_ = i;
  return std::nullopt;
}

ReadResult<void> Reader::end() {
  if (parse_whitespace()) return std::unexpected(peek_error(ErrorCode::TrailingCharacters));
  return {};
}

ReadResult<void> Reader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    auto c = next_char();
    if (!c) return std::unexpected(error(ErrorCode::EofWhileParsingValue));
    if (*c != static_cast<unsigned char>(expected)) {
      return std::unexpected(error(ErrorCode::ExpectedSomeIdent));
    }
  }
  return {};
}

ReadResult<void> Reader::enter_nesting() {
  if (--remaining_depth_ == 0) {
    ++remaining_depth_;
    return std::unexpected(peek_error(ErrorCode::RecursionLimitExceeded));
  }
  return {};
}

// --- numbers --------------------------------------------------------------------

// Called with the first digit (or the byte after '-') next. Integers that fit
// 64 bits stay integers; everything else becomes a double.
ReadResult<Number> Reader::parse_integer(bool positive) {
  const std::size_t start = positive ? index_ : index_ - 1;
  auto first = next_char();
  if (!first) return std::unexpected(error(ErrorCode::EofWhileParsingValue));

  std::uint64_t significand = 0;
  if (*first == '0') {
    if (is_digit(peek_or_null())) return std::unexpected(peek_error(ErrorCode::InvalidNumber));
  } else if (*first >= '1' && *first <= '9') {
    significand = *first - '0';
    while (is_digit(peek_or_null())) {
      const std::uint64_t digit = peek_or_null() - '0';
      if (significand > (UINT64_MAX - digit) / 10) return scan_float(start, positive);
      eat_char();
      significand = significand * 10 + digit;
    }
  } else {
    return std::unexpected(error(ErrorCode::InvalidNumber));
  }

  const unsigned char next = peek_or_null();
  if (next == '.' || next == 'e' || next == 'E') return scan_float(start, positive);
  if (positive) return Number::from_u64(significand);
  if (significand == 0) return Number::from_f64(-0.0);  // "-0" is not an integer
  if (significand <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
    return Number::from_i64(static_cast<std::int64_t>(0 - significand));
  }
  return Number::from_f64(-static_cast<double>(significand));
}

// Continues a number that turned out not to be a 64-bit integer: remaining
// integer digits, fraction, exponent; then converts the whole lexeme.
ReadResult<Number> Reader::scan_float(std::size_t start, bool positive) {
  while (is_digit(peek_or_null())) eat_char();
  if (peek_or_null() == '.') {
    eat_char();
    if (!is_digit(peek_or_null())) {
      if (peek()) return std::unexpected(peek_error(ErrorCode::InvalidNumber));
      return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
    }
    while (is_digit(peek_or_null())) eat_char();
  }
  bool exponent_overflow_positive = false;
  if (peek_or_null() == 'e' || peek_or_null() == 'E') {
    eat_char();
    bool positive_exp = true;
    if (peek_or_null() == '+') {
      eat_char();
    } else if (peek_or_null() == '-') {
      eat_char();
      positive_exp = false;
    }
    auto c = next_char();
    if (!c) return std::unexpected(error(ErrorCode::EofWhileParsingValue));
    if (!is_digit(*c)) return std::unexpected(error(ErrorCode::InvalidNumber));
    std::int64_t exp = *c - '0';
    while (is_digit(peek_or_null())) {
      eat_char();
      exp = exp * 10 + (text_[index_ - 1] - '0');
      if (exp > INT32_MAX) {
        // An exponent beyond 32 bits: zero stays zero, a negative exponent
        // gives zero, anything else overflows at this digit.
        exponent_overflow_positive = positive_exp;
        break;
      }
    }
    if (exp > INT32_MAX) {
      bool zero_significand = true;
      for (std::size_t k = start; k < index_; ++k) {
        const char ch = text_[k];
        if (ch == 'e' || ch == 'E') break;
        if (ch >= '1' && ch <= '9') zero_significand = false;
      }
      if (!zero_significand && exponent_overflow_positive) {
        return std::unexpected(error(ErrorCode::NumberOutOfRange));
      }
      while (is_digit(peek_or_null())) eat_char();
      return Number::from_f64(positive ? 0.0 : -0.0);
    }
  }
  const std::string lexeme(text_.substr(start, index_ - start));
  char* end = nullptr;
  const double value = support::text::strtod_c(lexeme.c_str(), &end);
  if (std::isinf(value)) return std::unexpected(error(ErrorCode::NumberOutOfRange));
  return Number::from_f64(value);
}

// --- strings --------------------------------------------------------------------

ReadResult<std::uint16_t> Reader::decode_hex_escape() {
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return std::unexpected(error(ErrorCode::EofWhileParsingString));
  }
  std::uint16_t value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    const int h = hex_value(static_cast<unsigned char>(text_[index_ + k]));
    if (h < 0) ok = false;
    value = static_cast<std::uint16_t>(value * 16 + (h < 0 ? 0 : h));
  }
  index_ += 4;
  if (!ok) return std::unexpected(error(ErrorCode::InvalidEscape));
  return value;
}

ReadResult<void> Reader::parse_unicode_escape(std::string& out) {
  auto first = decode_hex_escape();
  if (!first) return std::unexpected(first.error());
  const std::uint16_t n1 = *first;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) {
    return std::unexpected(error(ErrorCode::LoneLeadingSurrogateInHexEscape));
  }
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    push_utf8(out, n1);
    return {};
  }
  // A leading surrogate must be followed by an escaped trailing one.
  for (char expected : {'\\', 'u'}) {
    auto c = peek();
    if (!c) return std::unexpected(error(ErrorCode::EofWhileParsingString));
    eat_char();
    if (*c != static_cast<unsigned char>(expected)) {
      return std::unexpected(error(ErrorCode::UnexpectedEndOfHexEscape));
    }
  }
  auto second = decode_hex_escape();
  if (!second) return std::unexpected(second.error());
  const std::uint16_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF) {
    return std::unexpected(error(ErrorCode::LoneLeadingSurrogateInHexEscape));
  }
  push_utf8(out, ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
  return {};
}

ReadResult<void> Reader::parse_escape(std::string& out) {
  auto c = next_char();
  if (!c) return std::unexpected(error(ErrorCode::EofWhileParsingString));
  switch (*c) {
    case '"':
      out.push_back('"');
      break;
    case '\\':
      out.push_back('\\');
      break;
    case '/':
      out.push_back('/');
      break;
    case 'b':
      out.push_back('\b');
      break;
    case 'f':
      out.push_back('\f');
      break;
    case 'n':
      out.push_back('\n');
      break;
    case 'r':
      out.push_back('\r');
      break;
    case 't':
      out.push_back('\t');
      break;
    case 'u':
      return parse_unicode_escape(out);
    default:
      return std::unexpected(error(ErrorCode::InvalidEscape));
  }
  return {};
}

// Called after the opening quotation mark. Raw bytes are checked as UTF-8
// once the closing mark is found.
ReadResult<std::string> Reader::parse_str() {
  // Most strings are one plain run up to the closing mark: taken at once,
  // and checked as UTF-8 only when they hold a byte above ASCII.
  bool non_ascii = false;
  const std::size_t run_start = index_;
  index_ += detail::plain_run_length(text_.substr(index_), non_ascii);
  if (index_ < text_.size() && text_[index_] == '"') {
    const std::string_view run = text_.substr(run_start, index_ - run_start);
    eat_char();
    if (non_ascii && !support::text::is_valid_utf8(run)) {
      return std::unexpected(error(ErrorCode::InvalidUnicodeCodePoint));
    }
    return std::string(run);
  }
  return parse_str_from(run_start);
}

// The general case: `run_start` is where the string's text began; the bytes
// up to index_ are plain.
ReadResult<std::string> Reader::parse_str_from(std::size_t run_start) {
  std::string out;
  bool raw_valid = true;
  auto flush = [&] {
    const auto run = text_.substr(run_start, index_ - run_start);
    if (!support::text::is_valid_utf8(run)) raw_valid = false;
    out.append(run);
  };
  while (true) {
    index_ += detail::plain_run_length(text_.substr(index_));
    if (index_ >= text_.size()) return std::unexpected(error(ErrorCode::EofWhileParsingString));
    const auto c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      flush();
      eat_char();
      if (!raw_valid) return std::unexpected(error(ErrorCode::InvalidUnicodeCodePoint));
      return out;
    }
    if (c == '\\') {
      flush();
      eat_char();
      if (auto r = parse_escape(out); !r) return std::unexpected(r.error());
      run_start = index_;
      continue;
    }
    // Only a control character is left.
    eat_char();
    return std::unexpected(error(ErrorCode::ControlCharacterWhileParsingString));
  }
}

// --- values ---------------------------------------------------------------------

Error Reader::peek_invalid_type(std::string_view expected) {
  const unsigned char c = peek_or_null();
  std::string found;
  switch (c) {
    case 'n':
      eat_char();
      if (auto r = parse_ident("ull"); !r) return r.error();
      found = unexpected_null();
      break;
    case 't':
      eat_char();
      if (auto r = parse_ident("rue"); !r) return r.error();
      found = unexpected_bool(true);
      break;
    case 'f':
      eat_char();
      if (auto r = parse_ident("alse"); !r) return r.error();
      found = unexpected_bool(false);
      break;
    case '-': {
      eat_char();
      auto n = parse_integer(false);
      if (!n) return n.error();
      found = unexpected_number(*n);
      break;
    }
    case '"': {
      eat_char();
      auto s = parse_str();
      if (!s) return s.error();
      found = unexpected_string(*s);
      break;
    }
    case '[':
      found = unexpected_sequence();
      break;
    case '{':
      found = unexpected_map();
      break;
    default:
      if (is_digit(c)) {
        auto n = parse_integer(true);
        if (!n) return n.error();
        found = unexpected_number(*n);
        break;
      }
      return peek_error(ErrorCode::ExpectedSomeValue);
  }
  return fix_position(invalid_type(found, expected));
}

ReadResult<std::string> Reader::read_string(std::string_view expected) {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  if (*c != '"') return std::unexpected(peek_invalid_type(expected));
  eat_char();
  return parse_str();
}

ReadResult<bool> Reader::read_bool(std::string_view expected) {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  if (*c == 't' || *c == 'f') {
    eat_char();
    const bool value = *c == 't';
    if (auto r = parse_ident(value ? "rue" : "alse"); !r) return std::unexpected(r.error());
    return value;
  }
  return std::unexpected(peek_invalid_type(expected));
}

ReadResult<Number> Reader::read_number(std::string_view expected) {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  if (*c == '-') {
    eat_char();
    return parse_integer(false);
  }
  if (is_digit(*c)) return parse_integer(true);
  return std::unexpected(peek_invalid_type(expected));
}

ReadResult<Value> Reader::read_value() {
  // Never shown: the walks below start where a bracket was seen.
  static constexpr std::string_view kAnyValue = "any valid JSON value";
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  switch (*c) {
    case 'n':
      eat_char();
      if (auto r = parse_ident("ull"); !r) return std::unexpected(r.error());
      return Value();
    case 't':
    case 'f': {
      auto b = read_bool("");
      if (!b) return std::unexpected(b.error());
      return Value(*b);
    }
    case '-': {
      eat_char();
      auto n = parse_integer(false);
      if (!n) return std::unexpected(n.error());
      return Value(*n);
    }
    case '"': {
      eat_char();
      auto s = parse_str();
      if (!s) return std::unexpected(s.error());
      return Value(std::move(*s));
    }
    case '[': {
      Array items;
      auto walked = for_each_element(*this, {.expected = kAnyValue}, [&](std::size_t) -> ReadResult<void> {
        auto v = read_value();
        if (!v) return std::unexpected(v.error());
        items.push_back(std::move(*v));
        return {};
      });
      if (!walked) return std::unexpected(walked.error());
      return Value(std::move(items));
    }
    case '{': {
      Object members;
      auto walked = for_each_member(*this, {.expected = kAnyValue}, [&](Member<Reader>& member) {
        return member.read_value([&]() -> ReadResult<void> {
          auto v = read_value();
          if (!v) return std::unexpected(v.error());
          members.insert_or_assign(std::move(member.key()), std::move(*v));
          return {};
        });
      });
      if (!walked) return std::unexpected(walked.error());
      return Value(std::move(members));
    }
    default:
      if (is_digit(*c)) {
        auto n = parse_integer(true);
        if (!n) return std::unexpected(n.error());
        return Value(*n);
      }
      return std::unexpected(peek_error(ErrorCode::ExpectedSomeValue));
  }
}

// --- compound values --------------------------------------------------------------

ReadResult<Reader::Compound> Reader::open_compound(std::string_view expected, bool arrays, bool objects) {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  const bool accepted = (arrays && *c == '[') || (objects && *c == '{');
  if (!accepted) return std::unexpected(peek_invalid_type(expected));
  if (auto r = enter_nesting(); !r) return std::unexpected(r.error());
  eat_char();
  return *c == '[' ? Compound::Array : Compound::Object;
}

ReadResult<Reader::Compound> Reader::begin_compound(std::string_view expected) {
  return open_compound(expected, true, true);
}

ReadResult<void> Reader::begin_array(std::string_view expected) {
  auto opened = open_compound(expected, true, false);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return {};
}

ReadResult<void> Reader::begin_object(std::string_view expected) {
  auto opened = open_compound(expected, false, true);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return {};
}

ReadResult<void> Reader::end_seq() {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingList));
  if (*c == ']') {
    eat_char();
    return {};
  }
  if (*c == ',') {
    eat_char();
    if (parse_whitespace() == std::optional<unsigned char>(']')) {
      return std::unexpected(peek_error(ErrorCode::TrailingComma));
    }
    return std::unexpected(peek_error(ErrorCode::TrailingCharacters));
  }
  return std::unexpected(peek_error(ErrorCode::TrailingCharacters));
}

ReadResult<void> Reader::end_map() {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingObject));
  if (*c == '}') {
    eat_char();
    return {};
  }
  if (*c == ',') return std::unexpected(peek_error(ErrorCode::TrailingComma));
  return std::unexpected(peek_error(ErrorCode::TrailingCharacters));
}

ReadResult<void> Reader::finish_compound(Compound kind, ReadResult<void> body) {
  leave_nesting();
  auto closed = kind == Compound::Array ? end_seq() : end_map();
  if (!body) return std::unexpected(fix_position(std::move(body.error())));
  if (!closed) return std::unexpected(fix_position(std::move(closed.error())));
  return {};
}

ReadResult<void> Reader::finish_choice(ReadResult<void> body) {
  leave_nesting();
  if (!body) return body;
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(error(ErrorCode::EofWhileParsingObject));
  if (*c != '}') return std::unexpected(error(ErrorCode::ExpectedSomeValue));
  eat_char();
  return {};
}

ReadResult<std::optional<std::string>> Reader::next_key(bool& first) {
  auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingObject));
  if (*c == '}') return std::optional<std::string>();
  if (*c == ',' && !first) {
    eat_char();
    c = parse_whitespace();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(ErrorCode::ExpectedObjectCommaOrEnd));
  }
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  if (*c == '"') {
    eat_char();
    auto key = parse_str();
    if (!key) return std::unexpected(key.error());
    return std::optional<std::string>(std::move(*key));
  }
  if (*c == '}') return std::unexpected(peek_error(ErrorCode::TrailingComma));
  return std::unexpected(peek_error(ErrorCode::KeyMustBeAString));
}

ReadResult<void> Reader::parse_object_colon() {
  const auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingObject));
  if (*c == ':') {
    eat_char();
    return {};
  }
  return std::unexpected(peek_error(ErrorCode::ExpectedColon));
}

ReadResult<bool> Reader::next_element(bool& first) {
  auto c = parse_whitespace();
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingList));
  if (*c == ']') return false;
  if (*c == ',' && !first) {
    eat_char();
    c = parse_whitespace();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(ErrorCode::ExpectedListCommaOrEnd));
  }
  if (!c) return std::unexpected(peek_error(ErrorCode::EofWhileParsingValue));
  if (*c == ']') return std::unexpected(peek_error(ErrorCode::TrailingComma));
  return true;
}

ReadResult<Value> parse(std::string_view text) {
  Reader reader(text);
  auto value = reader.read_value();
  if (!value) return value;
  if (auto r = reader.end(); !r) return std::unexpected(r.error());
  return value;
}

}  // namespace support::json
