#include "trellgate/request_head.hpp"

#include <gtest/gtest.h>

namespace {

using trellgate::HeadError;
using trellgate::parse_request_head;

TEST(RequestHead, ConnectTargets) {
  struct Case {
    const char* head;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n", "example.com", 443},
      {"CONNECT [::1]:8443 HTTP/1.1\r\n\r\n", "::1", 8443},
      {"CONNECT 127.0.0.1:1 HTTP/1.0\n\n", "127.0.0.1", 1},
  };
  for (const Case& c : cases) {
    auto request = parse_request_head(c.head, nullptr);
    ASSERT_TRUE(request) << c.head;
    EXPECT_TRUE(request->tunnel);
    EXPECT_EQ(request->host, c.host);
    EXPECT_EQ(request->port, c.port);
  }
}

TEST(RequestHead, AbsoluteTargetBecomesOriginFormWithoutProxyHeaders) {
  auto request = parse_request_head(
      "GET http://Example.com:8080/a/b?q=1 HTTP/1.1\r\nHost: example.com:8080\r\nProxy-Connection: keep-alive\r\n"
      "Proxy-Authorization: Basic eDp5\r\nConnection: keep-alive\r\nAccept: */*\r\n\r\n",
      nullptr);
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->tunnel);
  EXPECT_EQ(request->host, "Example.com");
  EXPECT_EQ(request->port, 8080);
  EXPECT_EQ(request->upstream_head,
            "GET /a/b?q=1 HTTP/1.1\r\nHost: example.com:8080\r\nAccept: */*\r\nConnection: close\r\n\r\n");

  auto bare = parse_request_head("HEAD http://h.test?x HTTP/1.0\r\n\r\n", nullptr);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->port, 80);
  EXPECT_EQ(bare->upstream_head, "HEAD /?x HTTP/1.0\r\nConnection: close\r\n\r\n");
}

TEST(RequestHead, RefusesWhatItCannotForward) {
  const char* heads[] = {
      "",
      "GET /local HTTP/1.1\r\n\r\n",
      "GET https://h.test/ HTTP/1.1\r\n\r\n",
      "GET http://user:pw@h.test/ HTTP/1.1\r\n\r\n",
      "GET http://h.test:0/ HTTP/1.1\r\n\r\n",
      "GET http://h.test:70000/ HTTP/1.1\r\n\r\n",
      "GET http://:80/ HTTP/1.1\r\n\r\n",
      "CONNECT h.test HTTP/1.1\r\n\r\n",
      "CONNECT [::1 HTTP/1.1\r\n\r\n",
      "CONNECT a:b:443 HTTP/1.1\r\n\r\n",
      "GET http://h.test/ HTTP/2\r\n\r\n",
      "GET  http://h.test/ HTTP/1.1\r\n\r\n",
      "GET http://h.test/ HTTP/1.1\r\nno colon here\r\n\r\n",
  };
  for (const char* head : heads) {
    HeadError error;
    EXPECT_FALSE(parse_request_head(head, &error)) << head;
    EXPECT_EQ(error.status, 400) << head;
    EXPECT_FALSE(error.reason.empty()) << head;
  }
}

}  // namespace
