#include "kost_common/execution_request.hpp"

#include <utility>

#include "support/net/ip.hpp"

namespace kost_common::models {

namespace {

// Whether every bit of `address` from position `from` on is zero.
bool zero_from(const support::net::IpAddress& address, unsigned from) {
  const unsigned width = address.bit_length();
  for (unsigned bit = from; bit < width; ++bit) {
    if ((address.bytes[bit / 8] >> (7 - bit % 8)) & 1U) return false;
  }
  return true;
}

// Whether the first `bits` bits of both addresses agree.
bool same_prefix(const support::net::IpAddress& a, const support::net::IpAddress& b, unsigned bits) {
  for (unsigned bit = 0; bit < bits; ++bit) {
    const unsigned shift = 7 - bit % 8;
    if (((a.bytes[bit / 8] >> shift) & 1U) != ((b.bytes[bit / 8] >> shift) & 1U)) return false;
  }
  return true;
}

bool is_network(const NetworkCidr& cidr) {
  return cidr.prefix_length <= cidr.address.bit_length() && zero_from(cidr.address, cidr.prefix_length);
}

}  // namespace

bool NetworkCidr::contains_cidr(const NetworkCidr& other) const {
  if (address.family != other.address.family) return false;
  if (!is_network(*this) || other.prefix_length > other.address.bit_length()) return false;
  if (other.prefix_length < prefix_length) return false;
  // Host bits of `other` lie beyond its prefix, so beyond this one too: its
  // network is inside exactly when the first bits agree.
  return same_prefix(address, other.address, prefix_length);
}

ProxyAddress ProxyAddress::from_url(std::string url, std::string host, std::uint16_t port) {
  return ProxyAddress{std::move(host), std::move(url), port};
}

std::string ProxyAddress::to_url() const {
  if (url) return *url;
  std::string text = "http://";
  const auto parsed = support::net::parse_ip(host);
  if (parsed && parsed->family == support::net::IpFamily::v6) {
    text += '[';
    text += host;
    text += ']';
  } else {
    text += host;
  }
  text += ':';
  text += std::to_string(port);
  return text;
}

}  // namespace kost_common::models
