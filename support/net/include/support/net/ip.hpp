#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support::net {

enum class IpFamily : std::uint8_t { v4, v6 };

// An IPv4 or IPv6 address. IPv4 uses the first four bytes; the rest are zero.
struct IpAddress {
  IpFamily family = IpFamily::v4;
  std::array<std::uint8_t, 16> bytes{};

  // Address length in bits: 32 or 128.
  std::uint8_t bit_length() const { return family == IpFamily::v4 ? 32 : 128; }

  friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

IpAddress make_ipv4(std::uint32_t host_order);
IpAddress make_ipv6(const std::array<std::uint8_t, 16>& bytes);

// Dotted-quad IPv4 or textual IPv6 (no brackets, no zone); none otherwise.
std::optional<IpAddress> parse_ip(std::string_view text);

// Dotted-quad IPv4, or RFC 5952 IPv6: lower case, the longest run of zero
// groups compressed (the first on ties, never a single group), IPv4-mapped
// addresses as ::ffff:a.b.c.d.
std::string to_string(const IpAddress& address);

}  // namespace support::net
