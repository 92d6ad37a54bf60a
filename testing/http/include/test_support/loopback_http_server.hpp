#pragma once

// A one-thread HTTP server on 127.0.0.1 for tests that need a destination:
// it answers every request with "hello {request target}" and remembers the
// request heads it saw.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/posix/unique_fd.hpp"

namespace test_support {

class LoopbackHttpServer {
 public:
  // Listening once constructed; a server that cannot listen fails the test.
  LoopbackHttpServer();
  // Stops serving and joins the thread.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::vector<std::string> heads();

 private:
  void serve();

  support::posix::UniqueFd listener_;
  int port_ = 0;
  support::posix::Pipe stop_;
  std::mutex mutex_;  // guards heads_
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace test_support
