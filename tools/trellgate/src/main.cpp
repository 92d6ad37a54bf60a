// trellgate: a small HTTP proxy for integration tests. It listens on one
// address, publishes its port through a ready file, forwards CONNECT and
// absolute-URI requests to the hosts its policy allows, and ends on SIGTERM
// or when its standard input (a pipe from the runner) reaches its end.

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/posix/io.hpp"
#include "support/posix/temp_paths.hpp"
#include "support/posix/unique_fd.hpp"
#include "trellgate/connection.hpp"
#include "trellgate/host_policy.hpp"

namespace {

constexpr int kMaxConnections = 64;

struct Options {
  std::string ready_file;
  std::string bind_address = "127.0.0.1";
  bool default_allow = false;
  std::vector<std::string> allowed;
  std::vector<std::string> blocked;
};

using support::posix::UniqueFd;

// Written to by the stop signal's handler, watched by the accept loop.
support::posix::Pipe stop_pipe;

extern "C" void on_stop_signal(int) {
  int saved = errno;
  char byte = 0;
  ssize_t ignored = write(stop_pipe.write.get(), &byte, 1);
  (void)ignored;
  errno = saved;
}

int usage(std::string_view problem) {
  std::cerr << "trellgate: " << problem
            << "\nusage: trellgate --ready-file PATH [--bind-address ADDR] [--default-policy allow|block]"
               " [--allow-host HOST]... [--block-host HOST]...\n";
  return 2;
}

bool parse_options(int argc, char** argv, Options* options, std::string* problem) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (i + 1 >= argc) {
      *problem = "missing value for " + std::string(name);
      return false;
    }
    std::string value = argv[++i];
    if (name == "--ready-file") {
      options->ready_file = value;
    } else if (name == "--bind-address") {
      options->bind_address = value;
    } else if (name == "--default-policy") {
      if (value != "allow" && value != "block") {
        *problem = "--default-policy must be allow or block";
        return false;
      }
      options->default_allow = value == "allow";
    } else if (name == "--allow-host") {
      options->allowed.push_back(value);
    } else if (name == "--block-host") {
      options->blocked.push_back(value);
    } else {
      *problem = "unknown option " + std::string(name);
      return false;
    }
  }
  if (options->ready_file.empty()) {
    *problem = "--ready-file is required";
    return false;
  }
  return true;
}

// Nothing held when the address cannot be listened on (the reason is printed).
UniqueFd listen_on(const std::string& address, std::uint16_t* port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.c_str(), "0", &hints, &found);
  if (rc != 0) {
    std::cerr << "trellgate: cannot use bind address " << address << ": " << gai_strerror(rc) << "\n";
    return UniqueFd();
  }
  UniqueFd fd(socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol));
  if (!fd || bind(fd.get(), found->ai_addr, found->ai_addrlen) != 0 || listen(fd.get(), 128) != 0) {
    std::cerr << "trellgate: cannot listen on " << address << ": " << std::strerror(errno) << "\n";
    freeaddrinfo(found);
    return UniqueFd();
  }
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length);
  *port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

// Readers see either no file or the whole port: write aside, then rename.
// The error is the errno value.
support::Result<void, int> publish_port(const std::string& ready_file, std::uint16_t port) {
  std::string temporary = ready_file + ".tmp-" + std::to_string(getpid());
  auto fd = support::posix::open_fd(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!fd) return support::Unexpected(fd.error());
  support::posix::TempFile file(std::move(temporary));
  if (auto written = support::posix::write_all(fd->get(), std::to_string(port) + "\n"); !written) return written;
  if (auto closed = fd->close(); !closed) return closed;
  if (auto renamed = file.rename_to(ready_file); !renamed) return renamed;
  (void)file.keep();
  return {};
}

bool stdin_is_pipe() {
  struct stat info {};
  return fstat(STDIN_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem;
  if (!parse_options(argc, argv, &options, &problem)) return usage(problem);

  signal(SIGPIPE, SIG_IGN);
  auto made = support::posix::make_pipe(O_NONBLOCK);
  if (!made) return 1;
  stop_pipe = std::move(*made);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  std::uint16_t port = 0;
  UniqueFd listener = listen_on(options.bind_address, &port);
  if (!listener) return 1;
  if (auto published = publish_port(options.ready_file, port); !published) {
    std::cerr << "trellgate: cannot write ready file " << options.ready_file << ": " << std::strerror(published.error())
              << "\n";
    return 1;
  }
  std::cerr << "trellgate: listening on " << options.bind_address << ":" << port << "\n";

  // Connection threads outlive nothing: the process ends with _exit below.
  static const trellgate::HostPolicy policy(options.default_allow, options.allowed, options.blocked);
  static std::atomic<int> active{0};
  const bool watch_stdin = stdin_is_pipe();

  for (;;) {
    pollfd fds[3] = {
        {listener.get(), POLLIN, 0}, {stop_pipe.read.get(), POLLIN, 0}, {watch_stdin ? STDIN_FILENO : -1, POLLIN, 0}};
    if (!support::posix::poll_fds(fds, -1)) break;
    if (fds[1].revents != 0) break;
    if (fds[2].revents != 0) {
      char byte;
      auto got = support::posix::read_some(STDIN_FILENO, std::span(&byte, 1));
      if (!got || *got == 0) break;
    }
    if (fds[0].revents == 0) continue;
    UniqueFd client(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) continue;
    if (active.load() >= kMaxConnections) {
      (void)support::posix::send_all(
          client.get(), "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      continue;
    }
    ++active;
    std::thread([client = std::move(client)]() mutable {
      trellgate::serve_connection(std::move(client), policy);
      --active;
    }).detach();
  }
  std::cerr << "trellgate: stopping\n";
  listener.reset();
  std::fflush(stderr);
  _exit(0);
}
