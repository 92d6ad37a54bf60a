#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/net/ip.hpp"
#include "support/result.hpp"

namespace support::net {

// A network: an address with no bits set beyond the prefix length.
struct Cidr {
  IpAddress network;
  std::uint8_t prefix = 0;

  friend bool operator==(const Cidr&, const Cidr&) = default;
};

// "addr/len" or a bare address, which stands for a /32 or /128. Addresses
// with bits set beyond the prefix are refused. The error is a message.
Result<Cidr, std::string> parse_cidr(std::string_view text);

// "network/prefix" with the network in to_string(IpAddress) form; always
// carries the prefix, so one network has one text.
std::string to_string(const Cidr& cidr);

// Whether inner lies wholly in outer: same family, inner prefix at least the
// outer one, inner network inside outer. An outer value that is not a
// network (host bits set, prefix too long) contains nothing.
bool contains_cidr(const Cidr& outer, const Cidr& inner);

}  // namespace support::net
