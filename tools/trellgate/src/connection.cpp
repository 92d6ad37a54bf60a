#include "trellgate/connection.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "trellgate/request_head.hpp"

namespace trellgate {
namespace {

constexpr std::size_t kMaxHead = 16 * 1024;
// A client that sends nothing for this long is dropped.
constexpr int kIdleMillis = 60'000;

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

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
    int ready = poll(&waiter, 1, kIdleMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

int connect_to(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, entry->ai_addr, entry->ai_addrlen) == 0) break;
    close(fd);
    fd = -1;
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
    int ready = poll(fds, 2, kIdleMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    for (int side = 0; side < 2; ++side) {
      if (fds[side].fd < 0 || fds[side].revents == 0) continue;
      int from = side == 0 ? client : upstream;
      int to = side == 0 ? upstream : client;
      bool& open = side == 0 ? client_open : upstream_open;
      ssize_t got = recv(from, chunk, sizeof chunk, 0);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        open = false;
        shutdown(to, SHUT_WR);
        if (got < 0) return;
        continue;
      }
      if (!send_all(to, std::string_view(chunk, static_cast<std::size_t>(got)))) return;
    }
  }
}

}  // namespace

void serve_connection(int client_fd, const HostPolicy& policy) {
  std::string head;
  std::string extra;
  if (!read_head(client_fd, &head, &extra)) {
    close(client_fd);
    return;
  }
  HeadError error;
  std::optional<ProxyRequest> request = parse_request_head(head, &error);
  if (!request) {
    respond(client_fd, error.status, "Bad Request", error.reason + "\n");
  } else if (!policy.allows(request->host)) {
    respond(client_fd, 403, "Forbidden", "trellgate: host " + request->host + " is blocked\n");
  } else if (int upstream = connect_to(request->host, request->port); upstream < 0) {
    respond(client_fd, 502, "Bad Gateway", "trellgate: cannot connect to " + request->host + "\n");
  } else {
    bool ok = request->tunnel ? send_all(client_fd, "HTTP/1.1 200 Connection Established\r\n\r\n")
                              : send_all(upstream, request->upstream_head);
    if (ok && send_all(upstream, extra)) relay(client_fd, upstream);
    close(upstream);
  }
  close(client_fd);
}

}  // namespace trellgate
