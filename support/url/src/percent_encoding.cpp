#include "percent_encoding.hpp"

namespace support::url::detail {

namespace {

bool contains(std::string_view set, std::uint8_t byte) { return set.find(static_cast<char>(byte)) != set.npos; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool in_encode_set(std::uint8_t byte, EncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return contains(" \"<>`", byte);
    case EncodeSet::query:
      return contains(" \"#<>", byte);
    case EncodeSet::special_query:
      return contains(" \"#<>'", byte);
    case EncodeSet::path:
      return contains(" \"#<>?`{}", byte);
    case EncodeSet::userinfo:
      return contains(" \"#<>?`{}/:;=@[\\]^|", byte);
  }
  return true;
}

void append_percent_encoded(std::string& out, std::uint8_t byte, EncodeSet set) {
  if (!in_encode_set(byte, set)) {
    out += static_cast<char>(byte);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 && hex_value(input[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

std::string repair_utf8(std::string_view input) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(input.size());
  std::size_t i = 0;
  while (i < input.size()) {
    const auto lead = static_cast<std::uint8_t>(input[i]);
    if (lead < 0x80) {
      out += input[i++];
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // A truncated sequence becomes one replacement for its maximal valid
    // prefix, as the WHATWG decoder does.
    std::size_t consumed = 1;
    bool valid = true;
    for (; consumed < length; ++consumed) {
      if (i + consumed >= input.size()) {
        valid = false;
        break;
      }
      const auto next = static_cast<std::uint8_t>(input[i + consumed]);
      const std::uint8_t lo = consumed == 1 ? low : 0x80;
      const std::uint8_t hi = consumed == 1 ? high : 0xBF;
      if (next < lo || next > hi) {
        valid = false;
        break;
      }
    }
    if (valid) {
      out.append(input.substr(i, length));
    } else {
      out += kReplacement;
    }
    i += consumed;
  }
  return out;
}

}  // namespace support::url::detail
