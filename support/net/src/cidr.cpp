#include "support/net/cidr.hpp"

#include <charconv>

namespace support::net {

namespace {

// Whether any bit at position prefix or later is set.
bool has_bits_beyond(const IpAddress& address, unsigned prefix) {
  for (unsigned byte = prefix / 8; byte < address.bit_length() / 8u; ++byte) {
    std::uint8_t mask = 0xff;
    if (byte == prefix / 8) mask = static_cast<std::uint8_t>(0xffu >> (prefix % 8));
    if (address.bytes[byte] & mask) return true;
  }
  return false;
}

IpAddress masked(IpAddress address, unsigned prefix) {
  for (unsigned byte = prefix / 8; byte < 16; ++byte) {
    if (byte == prefix / 8) {
      address.bytes[byte] &= static_cast<std::uint8_t>(~(0xffu >> (prefix % 8)));
    } else {
      address.bytes[byte] = 0;
    }
  }
  return address;
}

std::string family_name(IpFamily family) { return family == IpFamily::v4 ? "IPv4" : "IPv6"; }

}  // namespace

Result<Cidr, std::string> parse_cidr(std::string_view text) {
  if (text.empty()) return Unexpected<std::string>("empty CIDR");

  const auto slash = text.find('/');
  const std::string_view address_text = text.substr(0, slash);
  const auto address = parse_ip(address_text);
  if (!address) {
    return Unexpected<std::string>("invalid IP address '" + std::string(address_text) + "'");
  }
  const unsigned width = address->bit_length();
  if (slash == std::string_view::npos) return Cidr{*address, static_cast<std::uint8_t>(width)};

  // Plain decimal only: no sign, no blanks, no leading zeros.
  const std::string_view prefix_text = text.substr(slash + 1);
  if (prefix_text.empty()) return Unexpected<std::string>("missing prefix length after '/'");
  unsigned prefix = 0;
  const auto [end, error] = std::from_chars(prefix_text.data(), prefix_text.data() + prefix_text.size(), prefix);
  if (error != std::errc{} || end != prefix_text.data() + prefix_text.size() ||
      (prefix_text.size() > 1 && prefix_text[0] == '0') || prefix_text.size() > 3) {
    return Unexpected<std::string>("invalid prefix length '" + std::string(prefix_text) + "'");
  }
  if (prefix > width) {
    return Unexpected<std::string>("prefix length " + std::to_string(prefix) + " is too long for an " +
                                   family_name(address->family) + " address (at most " + std::to_string(width) + ")");
  }
  if (has_bits_beyond(*address, prefix)) {
    const Cidr network{masked(*address, prefix), static_cast<std::uint8_t>(prefix)};
    return Unexpected<std::string>("address " + to_string(*address) + " has bits set beyond the /" +
                                   std::to_string(prefix) + " prefix; the network is " + to_string(network));
  }
  return Cidr{*address, static_cast<std::uint8_t>(prefix)};
}

std::string to_string(const Cidr& cidr) { return to_string(cidr.network) + "/" + std::to_string(cidr.prefix); }

bool contains_cidr(const Cidr& outer, const Cidr& inner) {
  if (outer.network.family != inner.network.family) return false;
  const unsigned width = outer.network.bit_length();
  if (outer.prefix > width || inner.prefix > width) return false;
  if (has_bits_beyond(outer.network, outer.prefix)) return false;
  if (inner.prefix < outer.prefix) return false;
  return masked(inner.network, outer.prefix) == outer.network;
}

}  // namespace support::net
