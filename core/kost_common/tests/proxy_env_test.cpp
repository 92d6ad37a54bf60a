#include "kost_common/proxy_env.hpp"

#include <gtest/gtest.h>

namespace kost_common::proxy_env {
namespace {

TEST(ProxyEnvTest, NormalizeDropsTabsAndLineEndsThenTrimsControls) {
  EXPECT_EQ(normalize_as_the_url_parser_does(" \x01http://a\tb\n:8\r0 \x1f"), "http://ab:80");
  EXPECT_EQ(normalize_as_the_url_parser_does("http://x y"), "http://x y");
}

TEST(ProxyEnvTest, SplitFindsSchemeAuthorityAndRest) {
  struct Case {
    const char* url;
    const char* scheme_part;
    const char* authority;
    const char* rest;
  };
  const Case cases[] = {
      {"http://user:pw@host:8080/path?q#f", "http://", "user:pw@host:8080", "/path?q#f"},
      {"https:\\\\h:1\\x", "https:\\\\", "h:1", "\\x"},
      {"host:8080", "host:", "8080", ""},  // a leading word and colon read as a scheme
      {"1http://h", "", "1http:", "//h"},  // a scheme starts with a letter
      {"a+b-c.d:h?x", "a+b-c.d:", "h", "?x"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto parts = split_proxy_authority(c.url);
    EXPECT_EQ(parts.scheme_part, c.scheme_part) << c.url;
    EXPECT_EQ(parts.authority, c.authority) << c.url;
    EXPECT_EQ(parts.rest, c.rest) << c.url;
  }
}

TEST(ProxyEnvTest, CredentialsAndRedaction) {
  struct Case {
    const char* url;
    bool credentials;
    const char* redacted;
  };
  const Case cases[] = {
      {"http://user:secret@proxy:8080/x", true, "http://***@proxy:8080/x"},
      {"http://user@proxy:8080", true, "http://***@proxy:8080"},
      {"http://a@b@proxy:1", true, "http://***@proxy:1"},  // the last "@" ends the userinfo
      {"http://:@proxy:8080", false, "http://:@proxy:8080"},
      {"http://@proxy:8080", false, "http://@proxy:8080"},
      {"http://proxy:8080/a@b", false, "http://proxy:8080/a@b"},  // "@" outside the authority
      {"http://proxy:8080", false, "http://proxy:8080"},
      {" http://u:p@h:1 ", true, "http://***@h:1"},
      {"u:p@h:1", true, "u:***@h:1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxy_url_has_credentials(c.url), c.credentials) << c.url;
    EXPECT_EQ(redact_proxy_url(c.url), c.redacted) << c.url;
  }
}

}  // namespace
}  // namespace kost_common::proxy_env
