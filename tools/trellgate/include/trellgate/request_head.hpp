#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trellgate {

// What a client asked the proxy for: a tunnel (CONNECT host:port) or one
// request in absolute form (GET http://host[:port]/path ...).
struct ProxyRequest {
  bool tunnel = false;
  std::string host;  // without IPv6 brackets
  std::uint16_t port = 0;
  // For a forwarded request, the head to send upstream: origin-form
  // request line, the client's headers without the proxy's own and with
  // "Connection: close".
  std::string upstream_head;
};

struct HeadError {
  int status = 400;
  std::string reason;
};

// `head` is the request line and the header lines, up to and including the
// blank line that ends them.
std::optional<ProxyRequest> parse_request_head(std::string_view head, HeadError* error);

}  // namespace trellgate
