#include "trellgate/request_head.hpp"

#include <strings.h>
#include <charconv>
#include <vector>

namespace trellgate {
namespace {

std::vector<std::string_view> split_lines(std::string_view head) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    std::size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return lines;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool parse_port(std::string_view text, std::uint16_t* port) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  *port = static_cast<std::uint16_t>(value);
  return true;
}

// host[:port] or [v6][:port]; `default_port` 0 means the port is required.
bool parse_authority(std::string_view authority, std::uint16_t default_port, std::string* host, std::uint16_t* port) {
  std::string_view port_text;
  if (authority.starts_with('[')) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    *host = std::string(authority.substr(1, close - 1));
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port_text = rest.substr(1);
    }
  } else {
    std::size_t colon = authority.rfind(':');
    *host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
    if (host->find(':') != std::string::npos) return false;
  }
  if (host->empty()) return false;
  if (port_text.empty()) {
    *port = default_port;
    return default_port != 0;
  }
  return parse_port(port_text, port);
}

bool is_hop_header(std::string_view name) {
  return iequals(name, "proxy-connection") || iequals(name, "proxy-authorization") || iequals(name, "connection") ||
         iequals(name, "keep-alive");
}

std::nullopt_t fail(HeadError* error, int status, std::string reason) {
  if (error != nullptr) *error = HeadError{status, std::move(reason)};
  return std::nullopt;
}

}  // namespace

std::optional<ProxyRequest> parse_request_head(std::string_view head, HeadError* error) {
  std::vector<std::string_view> lines = split_lines(head);
  if (lines.empty()) return fail(error, 400, "empty request");
  std::string_view request_line = lines.front();
  std::size_t first = request_line.find(' ');
  std::size_t second = first == std::string_view::npos ? first : request_line.find(' ', first + 1);
  if (second == std::string_view::npos || request_line.find(' ', second + 1) != std::string_view::npos) {
    return fail(error, 400, "malformed request line");
  }
  std::string_view method = request_line.substr(0, first);
  std::string_view target = request_line.substr(first + 1, second - first - 1);
  std::string_view version = request_line.substr(second + 1);
  if (method.empty() || !version.starts_with("HTTP/1.")) return fail(error, 400, "malformed request line");

  ProxyRequest request;
  if (method == "CONNECT") {
    request.tunnel = true;
    if (!parse_authority(target, 0, &request.host, &request.port)) return fail(error, 400, "malformed CONNECT target");
    return request;
  }

  constexpr std::string_view kScheme = "http://";
  if (target.size() < kScheme.size() || !iequals(target.substr(0, kScheme.size()), kScheme)) {
    return fail(error, 400, "only absolute http:// targets and CONNECT are proxied");
  }
  std::string_view rest = target.substr(kScheme.size());
  std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view path = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  if (authority.find('@') != std::string_view::npos) return fail(error, 400, "credentials in the target URL");
  if (!parse_authority(authority, 80, &request.host, &request.port)) return fail(error, 400, "malformed target host");

  std::string origin_form = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
  request.upstream_head.append(method).append(" ").append(origin_form).append(" ").append(version).append("\r\n");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) break;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail(error, 400, "malformed header line");
    if (is_hop_header(line.substr(0, colon))) continue;
    request.upstream_head.append(line).append("\r\n");
  }
  request.upstream_head.append("Connection: close\r\n\r\n");
  return request;
}

}  // namespace trellgate
