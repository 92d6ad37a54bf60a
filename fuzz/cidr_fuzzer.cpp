// The IP and CIDR parsers on any bytes: what they accept prints in a form that
// parses back to the same address or network, and a network contains itself.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.hpp"
#include "support/net/cidr.hpp"
#include "support/net/ip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (auto address = support::net::parse_ip(text)) {
    const std::string shown = support::net::to_string(*address);
    auto again = support::net::parse_ip(shown);
    fuzz::expect(again.has_value() && *again == *address, "a printed address parses back to itself", shown);
  }
  if (auto cidr = support::net::parse_cidr(text)) {
    const std::string shown = support::net::to_string(*cidr);
    auto again = support::net::parse_cidr(shown);
    fuzz::expect(again.has_value() && *again == *cidr, "a printed network parses back to itself", shown);
    fuzz::expect(support::net::contains_cidr(*cidr, *cidr), "a network contains itself", shown);
  }
  return 0;
}
