#include "support/url/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace support::url {
namespace {

TEST(UrlParse, RefusesWithMessages) {
  struct Case {
    std::string input;
    ParseErrorKind kind;
    const char* message;
  };
  const Case cases[] = {
      {"", ParseErrorKind::relative_url_without_base, "relative URL without a base"},
      {"127.0.0.1:8080", ParseErrorKind::relative_url_without_base, "relative URL without a base"},
      {"//example.com/", ParseErrorKind::relative_url_without_base, "relative URL without a base"},
      {"1http://example.com/", ParseErrorKind::relative_url_without_base, "relative URL without a base"},
      {"http://", ParseErrorKind::empty_host, "empty host"},
      {"http://user@/", ParseErrorKind::empty_host, "empty host"},
      {"http://:8080/", ParseErrorKind::empty_host, "empty host"},
      {"foo://user@", ParseErrorKind::empty_host, "empty host"},
      {"http://%C2%AD/", ParseErrorKind::invalid_domain, "invalid international domain name"},
      {"http://xn--a.com/", ParseErrorKind::invalid_domain, "invalid international domain name"},
      {"http://example.com:65536/", ParseErrorKind::invalid_port, "invalid port number"},
      {"http://example.com:99999999999999999999/", ParseErrorKind::invalid_port, "invalid port number"},
      {"http://example.com:8o/", ParseErrorKind::invalid_port, "invalid port number"},
      {"foo://host:-1/", ParseErrorKind::invalid_port, "invalid port number"},
      {"http://256.0.0.1/", ParseErrorKind::invalid_ipv4, "invalid IPv4 address"},
      {"http://1.2.3.4.5/", ParseErrorKind::invalid_ipv4, "invalid IPv4 address"},
      {"http://example.0x/", ParseErrorKind::invalid_ipv4, "invalid IPv4 address"},
      {"http://[1::2::3]/", ParseErrorKind::invalid_ipv6, "invalid IPv6 address"},
      {"http://[::1/", ParseErrorKind::invalid_ipv6, "invalid IPv6 address"},
      {"sc://[::1.2.3]/", ParseErrorKind::invalid_ipv6, "invalid IPv6 address"},
      {"http://exa mple.com/", ParseErrorKind::invalid_domain_character, "invalid domain character"},
      {"http://exa%25mple.com/", ParseErrorKind::invalid_domain_character, "invalid domain character"},
      {"http://exa\x7Fmple.com/", ParseErrorKind::invalid_domain_character, "invalid domain character"},
      {"foo://exa^mple/", ParseErrorKind::invalid_domain_character, "invalid domain character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto parsed = parse(c.input);
    ASSERT_FALSE(parsed.has_value()) << parsed->href();
    EXPECT_EQ(parsed.error().kind(), c.kind);
    EXPECT_EQ(parsed.error().message(), std::string_view(c.message));
  }
}

TEST(UrlParse, SplitsIntoSerializedParts) {
  struct Case {
    std::string input;
    Url expected;
    std::string href;
  };
  const Case cases[] = {
      {"HTTP://User:Pa ss@EXAMPLE.com:8080/a/../b?q= 1#f g",
       {"http", "User", "Pa%20ss", "example.com", 8080, "/b", "q=%201", "f%20g"},
       "http://User:Pa%20ss@example.com:8080/b?q=%201#f%20g"},
      // Only the last '@' ends the user information.
      {"http://a@b:c:d@host/", {"http", "a%40b", "c%3Ad", "host", {}, "/", {}, {}}, "http://a%40b:c%3Ad@host/"},
      {"https://[::1]:443", {"https", "", "", "[::1]", {}, "/", {}, {}}, "https://[::1]/"},
      {"http://127.0.0.1:3128", {"http", "", "", "127.0.0.1", 3128, "/", {}, {}}, "http://127.0.0.1:3128/"},
      {"http://h?", {"http", "", "", "h", {}, "/", "", {}}, "http://h/?"},
      {"sc://h#", {"sc", "", "", "h", {}, "", {}, ""}, "sc://h#"},
      {"sc://", {"sc", "", "", "", {}, "", {}, {}}, "sc://"},
      {"mailto:a@b?subject=x y", {"mailto", "", "", {}, {}, "a@b", "subject=x%20y", {}}, "mailto:a@b?subject=x%20y"},
      // An empty first segment must not read back as a host.
      {"sc:/.//p", {"sc", "", "", {}, {}, "//p", {}, {}}, "sc:/.//p"},
      {"file:///C|/x/../..", {"file", "", "", "", {}, "/C:/", {}, {}}, "file:///C:/"},
      {"file://LOCALHOST/etc", {"file", "", "", "", {}, "/etc", {}, {}}, "file:///etc"},
      {" \thttp://ex\nample.com/\r ", {"http", "", "", "example.com", {}, "/", {}, {}}, "http://example.com/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto parsed = parse(c.input);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(parsed->scheme, c.expected.scheme);
    EXPECT_EQ(parsed->username, c.expected.username);
    EXPECT_EQ(parsed->password, c.expected.password);
    EXPECT_EQ(parsed->host, c.expected.host);
    EXPECT_EQ(parsed->port, c.expected.port);
    EXPECT_EQ(parsed->path, c.expected.path);
    EXPECT_EQ(parsed->query, c.expected.query);
    EXPECT_EQ(parsed->fragment, c.expected.fragment);
    EXPECT_EQ(parsed->href(), c.href);
    // The serialization is a fixed point of the parser.
    const auto again = parse(c.href);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->href(), c.href);
  }
}

TEST(UrlParse, ReplacesIllFormedUtf8) {
  const auto path = parse("http://h/\xFF\xC3");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->path, "/%EF%BF%BD%EF%BF%BD");
  const auto host = parse("http://\xC3\x28.com/");
  ASSERT_FALSE(host.has_value());
  EXPECT_EQ(host.error().kind(), ParseErrorKind::invalid_domain);
}

TEST(UrlParse, AppliesBidiRulesToDomains) {
  // A label that starts left-to-right may not hold right-to-left letters.
  // node's URL class lets these through; UTS #46 with CheckBidi does not.
  for (const char* input : {"http://a\u05D0.com/", "http://1.\u05D0/", "http://\u05D0.a\u05D0/"}) {
    SCOPED_TRACE(input);
    const auto parsed = parse(input);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().kind(), ParseErrorKind::invalid_domain);
  }
  const auto rtl = parse("http://\u05D0\u05D1.com/");
  ASSERT_TRUE(rtl.has_value());
  EXPECT_EQ(rtl->host, "xn--4dbc.com");
}

TEST(UrlScheme, KnowsSpecialSchemesAndDefaultPorts) {
  struct Case {
    const char* scheme;
    bool special;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"http", true, 80}, {"https", true, 443}, {"ws", true, 80},      {"wss", true, 443}, {"ftp", true, 21},
      {"file", true, {}}, {"HTTP", false, {}},  {"gopher", false, {}}, {"", false, {}},    {"foo", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme);
    EXPECT_EQ(is_special_scheme(c.scheme), c.special);
    EXPECT_EQ(default_port(c.scheme), c.port);
  }
}

}  // namespace
}  // namespace support::url
