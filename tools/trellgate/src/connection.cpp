#include "trellgate/connection.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "support/posix/io.hpp"
#include "trellgate/request_head.hpp"

namespace trellgate {
namespace {

constexpr std::size_t kMaxHead = 16 * 1024;
// A client that sends nothing for this long is dropped.
constexpr int kIdleMillis = 60'000;

using support::posix::UniqueFd;

bool send_all(int fd, std::string_view bytes) { return support::posix::send_all(fd, bytes).has_value(); }

void respond(int fd, int status, std::string_view reason, std::string_view body) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                     "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + std::string(body);
  send_all(fd, text);
}

// Reads until the blank line that ends the head; `extra` receives bytes
// that arrived after it.
bool read_head(int fd, std::string* head, std::string* extra) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    std::size_t end = buffer.find("\r\n\r\n");
    std::size_t skip = 4;
    if (end == std::string::npos) {
      end = buffer.find("\n\n");
      skip = 2;
    }
    if (end != std::string::npos) {
      *head = buffer.substr(0, end + skip);
      *extra = buffer.substr(end + skip);
      return true;
    }
    if (buffer.size() > kMaxHead) return false;
    pollfd waiter{fd, POLLIN, 0};
    auto ready = support::posix::poll_fds(std::span(&waiter, 1), kIdleMillis);
    if (!ready || *ready == 0) return false;
    auto got = support::posix::receive_some(fd, chunk);
    if (!got || *got == 0) return false;
    buffer.append(chunk, *got);
  }
}

// Nothing held when no address of the host answers.
UniqueFd connect_to(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return UniqueFd();
  UniqueFd fd;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    fd.reset(socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol));
    if (fd && connect(fd.get(), entry->ai_addr, entry->ai_addrlen) == 0) break;
    fd.reset();
  }
  freeaddrinfo(found);
  return fd;
}

// Copies both ways until both directions have ended; an end on one side is
// passed on as a half-close.
void relay(int client, int upstream) {
  bool client_open = true;
  bool upstream_open = true;
  char chunk[16 * 1024];
  while (client_open || upstream_open) {
    pollfd fds[2] = {{client_open ? client : -1, POLLIN, 0}, {upstream_open ? upstream : -1, POLLIN, 0}};
    auto ready = support::posix::poll_fds(fds, kIdleMillis);
    if (!ready || *ready == 0) return;
    for (int side = 0; side < 2; ++side) {
      if (fds[side].fd < 0 || fds[side].revents == 0) continue;
      int from = side == 0 ? client : upstream;
      int to = side == 0 ? upstream : client;
      bool& open = side == 0 ? client_open : upstream_open;
      auto got = support::posix::receive_some(from, chunk);
      if (!got && got.error() == EAGAIN) continue;
      if (!got || *got == 0) {
        open = false;
        shutdown(to, SHUT_WR);
        if (!got) return;
        continue;
      }
      if (!send_all(to, std::string_view(chunk, *got))) return;
    }
  }
}

}  // namespace

void serve_connection(UniqueFd client, const HostPolicy& policy) {
  const int client_fd = client.get();
  std::string head;
  std::string extra;
  if (!read_head(client_fd, &head, &extra)) return;
  HeadError error;
  std::optional<ProxyRequest> request = parse_request_head(head, &error);
  if (!request) {
    respond(client_fd, error.status, "Bad Request", error.reason + "\n");
  } else if (!policy.allows(request->host)) {
    respond(client_fd, 403, "Forbidden", "trellgate: host " + request->host + " is blocked\n");
  } else if (UniqueFd upstream = connect_to(request->host, request->port); !upstream) {
    respond(client_fd, 502, "Bad Gateway", "trellgate: cannot connect to " + request->host + "\n");
  } else {
    bool ok = request->tunnel ? send_all(client_fd, "HTTP/1.1 200 Connection Established\r\n\r\n")
                              : send_all(upstream.get(), request->upstream_head);
    if (ok && send_all(upstream.get(), extra)) relay(client_fd, upstream.get());
  }
}

}  // namespace trellgate
