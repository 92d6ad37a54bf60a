#include "support/net/cidr.hpp"

#include <gtest/gtest.h>

namespace support::net {
namespace {

Cidr cidr(const char* text) {
  auto parsed = parse_cidr(text);
  EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error());
  return parsed.value_or(Cidr{});
}

TEST(Cidr, ParsesToOneStableText) {
  struct Case {
    const char* input;
    const char* text;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.0.0.0/8"},
      {"0.0.0.0/0", "0.0.0.0/0"},
      {"192.168.1.128/25", "192.168.1.128/25"},
      {"10.1.2.3/32", "10.1.2.3/32"},
      // A bare address is a full-length prefix.
      {"10.1.2.3", "10.1.2.3/32"},
      {"::1", "::1/128"},
      {"::/0", "::/0"},
      {"2001:DB8:0:0::/32", "2001:db8::/32"},
      {"2001:db8:0:0:1:0:0:0/80", "2001:db8:0:0:1::/80"},
      {"fe80::/10", "fe80::/10"},
      {"::ffff:10.0.0.0/104", "::ffff:10.0.0.0/104"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Cidr parsed = cidr(c.input);
    EXPECT_EQ(to_string(parsed), c.text);
    EXPECT_EQ(cidr(to_string(parsed).c_str()), parsed);
  }
}

TEST(Cidr, RefusesWithMessages) {
  struct Case {
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {"", "empty CIDR"},
      {"10.0.0/8", "invalid IP address '10.0.0'"},
      {"/8", "invalid IP address ''"},
      {"example.com/24", "invalid IP address 'example.com'"},
      {"[::1]/128", "invalid IP address '[::1]'"},
      {"10.0.0.0/", "missing prefix length after '/'"},
      {"10.0.0.0/-1", "invalid prefix length '-1'"},
      {"10.0.0.0/+8", "invalid prefix length '+8'"},
      {"10.0.0.0/08", "invalid prefix length '08'"},
      {"10.0.0.0/ 8", "invalid prefix length ' 8'"},
      {"10.0.0.0/8 ", "invalid prefix length '8 '"},
      {"10.0.0.0/8/8", "invalid prefix length '8/8'"},
      {"10.0.0.0/99999999999", "invalid prefix length '99999999999'"},
      {"10.0.0.0/33", "prefix length 33 is too long for an IPv4 address (at most 32)"},
      {"::/129", "prefix length 129 is too long for an IPv6 address (at most 128)"},
      {"10.0.0.1/8", "address 10.0.0.1 has bits set beyond the /8 prefix; the network is 10.0.0.0/8"},
      {"192.168.1.129/25", "address 192.168.1.129 has bits set beyond the /25 prefix; the network is 192.168.1.128/25"},
      {"2001:db8::1/64", "address 2001:db8::1 has bits set beyond the /64 prefix; the network is 2001:db8::/64"},
      {"::1/0", "address ::1 has bits set beyond the /0 prefix; the network is ::/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto parsed = parse_cidr(c.input);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), c.message);
  }
}

TEST(Cidr, ContainsCidr) {
  struct Case {
    const char* outer;
    const char* inner;
    bool contained;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.1.0.0/16", true},
      {"10.0.0.0/8", "10.0.0.0/8", true},
      {"10.0.0.0/8", "10.255.255.255", true},
      {"10.1.0.0/16", "10.0.0.0/8", false},
      {"10.1.0.0/16", "10.2.0.0/16", false},
      {"10.0.0.0/8", "11.0.0.0/16", false},
      {"0.0.0.0/0", "255.255.255.255/32", true},
      {"192.168.1.128/25", "192.168.1.127", false},
      {"192.168.1.128/25", "192.168.1.0/24", false},
      {"192.168.1.128/25", "192.168.1.200/30", true},
      {"192.168.1.128/25", "192.168.1.200/29", true},
      {"::/0", "2001:db8::/32", true},
      {"2001:db8::/32", "2001:db8:ffff::/48", true},
      {"2001:db8::/32", "2001:db9::/48", false},
      {"::/0", "0.0.0.0/0", false},
      {"0.0.0.0/0", "::/0", false},
      {"::ffff:0.0.0.0/96", "10.0.0.0/8", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " > " + c.inner);
    EXPECT_EQ(contains_cidr(cidr(c.outer), cidr(c.inner)), c.contained);
  }
}

TEST(Cidr, ValueThatIsNotANetworkContainsNothing) {
  // Built by hand, as the parser refuses them.
  const Cidr host_bits{*parse_ip("10.0.0.1"), 8};
  EXPECT_FALSE(contains_cidr(host_bits, cidr("10.0.0.1")));
  EXPECT_FALSE(contains_cidr(host_bits, host_bits));
  const Cidr too_long{*parse_ip("10.0.0.0"), 33};
  EXPECT_FALSE(contains_cidr(too_long, too_long));
  EXPECT_FALSE(contains_cidr(cidr("0.0.0.0/0"), too_long));
}

}  // namespace
}  // namespace support::net
