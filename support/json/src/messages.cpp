#include "support/json/messages.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <unicode/uchar.h>

namespace support::json {

namespace {

std::string backquoted(std::string_view s) {
  std::string out = "`";
  out.append(s);
  out.push_back('`');
  return out;
}

// Decodes one code point; malformed bytes count as U+FFFD, one byte each.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto ck = static_cast<unsigned char>(s[i + k]);
    if ((ck & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (ck & 0x3F);
  }
  i += len;
  return cp;
}

bool is_invisible(char32_t cp) {
  if (cp == U' ') return false;
  if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t cp = next_code_point(text, i);
    switch (cp) {
      case U'\0':
        out += "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      default:
        break;
    }
    if (is_invisible(cp)) {
      char buf[16];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long>(cp), 16);
      (void)ec;
      out += "\\u{";
      out.append(buf, end);
      out += "}";
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out.push_back('"');
  return out;
}

std::string format_float_for_message(double value) {
  std::string out;
  if (std::signbit(value)) {
    out.push_back('-');
    value = -value;
  }
  if (value == 0.0) return out + "0.0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;
  const std::string sci(buf, end);  // d[.ddd]e±XX
  const auto e_pos = sci.find('e');
  std::string digits = sci.substr(0, e_pos);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  const long exponent = std::strtol(sci.c_str() + e_pos + 1, nullptr, 10);
  const long length = static_cast<long>(digits.size());
  const long k = exponent - (length - 1);  // value = digits * 10^k
  const long kk = length + k;              // 10^(kk-1) <= value < 10^kk
  if (k >= 0 && kk <= 16) {
    out += digits + std::string(static_cast<std::size_t>(k), '0') + ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk)) + "." + digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-kk), '0') + digits;
  } else if (length == 1) {
    out += digits + "e" + std::to_string(kk - 1);
  } else {
    out += digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(kk - 1);
  }
  return out;
}

std::string unexpected_null() { return "null"; }
std::string unexpected_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string unexpected_integer(std::int64_t value) { return "integer " + backquoted(std::to_string(value)); }
std::string unexpected_integer(std::uint64_t value) { return "integer " + backquoted(std::to_string(value)); }
std::string unexpected_float(double value) { return "floating point " + backquoted(format_float_for_message(value)); }
std::string unexpected_number(const Number& number) {
  switch (number.kind) {
    case Number::Kind::U64:
      return unexpected_integer(number.u);
    case Number::Kind::I64:
      return unexpected_integer(number.i);
    case Number::Kind::F64:
      return unexpected_float(number.f);
  }
  return {};
}
std::string unexpected_string(std::string_view value) { return "string " + debug_quote(value); }
std::string unexpected_sequence() { return "sequence"; }
std::string unexpected_map() { return "map"; }

std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return backquoted(names[0]);
  if (names.size() == 2) return backquoted(names[0]) + " or " + backquoted(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += backquoted(names[i]);
  }
  return out;
}

Error invalid_type(std::string_view unexpected, std::string_view expected) {
  return Error::data("invalid type: " + std::string(unexpected) + ", expected " + std::string(expected));
}

Error invalid_value(std::string_view unexpected, std::string_view expected) {
  return Error::data("invalid value: " + std::string(unexpected) + ", expected " + std::string(expected));
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return Error::data("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Error unknown_field(std::string_view field, std::span<const std::string_view> expected) {
  if (expected.empty()) return Error::data("unknown field " + backquoted(field) + ", there are no fields");
  return Error::data("unknown field " + backquoted(field) + ", expected " + one_of(expected));
}

Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
  if (expected.empty()) {
    return Error::data("unknown variant " + backquoted(variant) + ", there are no variants");
  }
  return Error::data("unknown variant " + backquoted(variant) + ", expected " + one_of(expected));
}

Error missing_field(std::string_view field) { return Error::data("missing field " + backquoted(field)); }

Error duplicate_field(std::string_view field) { return Error::data("duplicate field " + backquoted(field)); }

}  // namespace support::json
