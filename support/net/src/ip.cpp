#include "support/net/ip.hpp"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace support::net {

IpAddress make_ipv4(std::uint32_t host_order) {
  IpAddress address;
  address.family = IpFamily::v4;
  address.bytes[0] = static_cast<std::uint8_t>(host_order >> 24);
  address.bytes[1] = static_cast<std::uint8_t>(host_order >> 16);
  address.bytes[2] = static_cast<std::uint8_t>(host_order >> 8);
  address.bytes[3] = static_cast<std::uint8_t>(host_order);
  return address;
}

IpAddress make_ipv6(const std::array<std::uint8_t, 16>& bytes) {
  IpAddress address;
  address.family = IpFamily::v6;
  address.bytes = bytes;
  return address;
}

std::optional<IpAddress> parse_ip(std::string_view text) {
  // inet_pton needs a terminated string; an embedded NUL would cut the text
  // short and let trailing garbage through.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string terminated(text);
  IpAddress address;
  if (inet_pton(AF_INET, terminated.c_str(), address.bytes.data()) == 1) {
    address.family = IpFamily::v4;
    return address;
  }
  if (inet_pton(AF_INET6, terminated.c_str(), address.bytes.data()) == 1) {
    address.family = IpFamily::v6;
    return address;
  }
  return std::nullopt;
}

namespace {

std::string dotted_quad(const std::uint8_t* bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

bool is_ipv4_mapped(const IpAddress& address) {
  for (int i = 0; i < 10; ++i) {
    if (address.bytes[i] != 0) return false;
  }
  return address.bytes[10] == 0xff && address.bytes[11] == 0xff;
}

}  // namespace

std::string to_string(const IpAddress& address) {
  if (address.family == IpFamily::v4) return dotted_quad(address.bytes.data());
  if (is_ipv4_mapped(address)) return "::ffff:" + dotted_quad(address.bytes.data() + 12);

  std::uint16_t groups[8];
  for (int i = 0; i < 8; ++i) {
    groups[i] = static_cast<std::uint16_t>(address.bytes[2 * i] << 8 | address.bytes[2 * i + 1]);
  }
  // The longest run of zero groups, the first one on ties; a lone zero group
  // stays written out.
  int best_start = -1;
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int end = i;
    while (end < 8 && groups[end] == 0) ++end;
    if (end - i > best_length) {
      best_start = i;
      best_length = end - i;
    }
    i = end;
  }

  std::string text;
  char group[5];
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      text += "::";
      i += best_length - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    std::snprintf(group, sizeof group, "%x", groups[i]);
    text += group;
  }
  return text;
}

}  // namespace support::net
