#include "test_support/loopback_http_server.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "support/posix/io.hpp"

namespace test_support {

LoopbackHttpServer::LoopbackHttpServer() {
  listener_.reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto stop = support::posix::make_pipe();
  if (!listener_ || bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_.get(), 16) != 0 ||
      getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 || !stop) {
    ADD_FAILURE() << "the loopback HTTP server cannot listen";
    return;
  }
  port_ = ntohs(address.sin_port);
  stop_ = std::move(*stop);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  if (!thread_.joinable()) return;
  (void)support::posix::write_all(stop_.write.get(), "x");
  thread_.join();
}

std::vector<std::string> LoopbackHttpServer::heads() {
  std::scoped_lock lock(mutex_);
  return heads_;
}

void LoopbackHttpServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.read.get(), POLLIN, 0}};
    if (!support::posix::poll_fds(fds, -1) || fds[1].revents != 0) return;
    support::posix::UniqueFd client(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) continue;
    std::string head;
    char chunk[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd waiter{client.get(), POLLIN, 0};
      auto ready = support::posix::poll_fds(std::span(&waiter, 1), 5000);
      if (!ready || *ready == 0) break;
      auto got = support::posix::receive_some(client.get(), chunk);
      if (!got || *got == 0) break;
      head.append(chunk, *got);
    }
    std::string target;
    if (std::size_t a = head.find(' '); a != std::string::npos) {
      target = head.substr(a + 1, head.find(' ', a + 1) - a - 1);
    }
    const std::string body = "hello " + target;
    (void)support::posix::send_all(client.get(), "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                                     "\r\nConnection: close\r\n\r\n" + body);
    client.reset();
    std::scoped_lock lock(mutex_);
    heads_.push_back(head);
  }
}

}  // namespace test_support
