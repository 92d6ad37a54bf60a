#include "support/net/ip.hpp"

#include <gtest/gtest.h>

#include <string>

namespace support::net {
namespace {

TEST(IpAddress, ParsesAndWritesCanonicalText) {
  struct Case {
    const char* input;
    IpFamily family;
    const char* text;
  };
  const Case cases[] = {
      {"127.0.0.1", IpFamily::v4, "127.0.0.1"},
      {"0.0.0.0", IpFamily::v4, "0.0.0.0"},
      {"255.255.255.255", IpFamily::v4, "255.255.255.255"},
      {"::1", IpFamily::v6, "::1"},
      {"::", IpFamily::v6, "::"},
      {"0:0:0:0:0:0:0:1", IpFamily::v6, "::1"},
      // Lower case, leading zeros dropped.
      {"2001:0DB8:0000:0000:0000:0000:0000:0001", IpFamily::v6, "2001:db8::1"},
      // A single zero group is never compressed.
      {"2001:db8:0:1:1:1:1:1", IpFamily::v6, "2001:db8:0:1:1:1:1:1"},
      // The longest run wins over an earlier shorter one.
      {"2001:0:0:1:0:0:0:1", IpFamily::v6, "2001:0:0:1::1"},
      // The first run wins a tie.
      {"2001:db8:0:0:1:0:0:1", IpFamily::v6, "2001:db8::1:0:0:1"},
      {"1:0:0:0:0:0:0:0", IpFamily::v6, "1::"},
      {"0:0:0:0:0:0:0:0", IpFamily::v6, "::"},
      {"1:2:3:4:5:6:7:8", IpFamily::v6, "1:2:3:4:5:6:7:8"},
      // IPv4-mapped addresses keep their dotted tail; other embedded forms do not.
      {"::ffff:192.0.2.1", IpFamily::v6, "::ffff:192.0.2.1"},
      {"::FFFF:c000:0201", IpFamily::v6, "::ffff:192.0.2.1"},
      {"::192.0.2.1", IpFamily::v6, "::c000:201"},
      {"64:ff9b::192.0.2.1", IpFamily::v6, "64:ff9b::c000:201"},
      {"fe80::", IpFamily::v6, "fe80::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto parsed = parse_ip(c.input);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->family, c.family);
    EXPECT_EQ(to_string(*parsed), c.text);
    // The canonical text reads back to the same address.
    EXPECT_EQ(parse_ip(to_string(*parsed)), parsed);
  }
}

TEST(IpAddress, RefusesWhatIsNotAnAddress) {
  const std::string cases[] = {
      "",
      "localhost",
      "1.2.3",
      "1.2.3.4.5",
      "256.0.0.1",
      "01.2.3.4",
      "0x7f.0.0.1",
      " 127.0.0.1",
      "127.0.0.1 ",
      "[::1]",
      "fe80::1%eth0",
      "1::2::3",
      "12345::",
      "1:2:3:4:5:6:7:8:9",
      "::1/128",
      std::string("127.0.0.1\0x", 11),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(parse_ip(c).has_value());
  }
}

TEST(IpAddress, BuildsFromNumbers) {
  EXPECT_EQ(to_string(make_ipv4(0x7f000001u)), "127.0.0.1");
  EXPECT_EQ(make_ipv4(0x0a000001u), *parse_ip("10.0.0.1"));
  std::array<std::uint8_t, 16> loopback{};
  loopback[15] = 1;
  EXPECT_EQ(make_ipv6(loopback), *parse_ip("::1"));
  EXPECT_EQ(make_ipv4(0x7f000001u).bit_length(), 32);
  EXPECT_EQ(make_ipv6(loopback).bit_length(), 128);
}

}  // namespace
}  // namespace support::net
