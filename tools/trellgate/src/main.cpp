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

int stop_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  int saved = errno;
  char byte = 0;
  ssize_t ignored = write(stop_pipe[1], &byte, 1);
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

int listen_on(const std::string& address, std::uint16_t* port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.c_str(), "0", &hints, &found);
  if (rc != 0) {
    std::cerr << "trellgate: cannot use bind address " << address << ": " << gai_strerror(rc) << "\n";
    return -1;
  }
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 128) != 0) {
    std::cerr << "trellgate: cannot listen on " << address << ": " << std::strerror(errno) << "\n";
    freeaddrinfo(found);
    if (fd >= 0) close(fd);
    return -1;
  }
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  *port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

// Readers see either no file or the whole port: write aside, then rename.
bool publish_port(const std::string& ready_file, std::uint16_t port) {
  std::string temporary = ready_file + ".tmp-" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string text = std::to_string(port) + "\n";
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), ready_file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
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
  if (pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  std::uint16_t port = 0;
  int listener = listen_on(options.bind_address, &port);
  if (listener < 0) return 1;
  if (!publish_port(options.ready_file, port)) {
    std::cerr << "trellgate: cannot write ready file " << options.ready_file << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::cerr << "trellgate: listening on " << options.bind_address << ":" << port << "\n";

  // Connection threads outlive nothing: the process ends with _exit below.
  static const trellgate::HostPolicy policy(options.default_allow, options.allowed, options.blocked);
  static std::atomic<int> active{0};
  const bool watch_stdin = stdin_is_pipe();

  for (;;) {
    pollfd fds[3] = {{listener, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}, {watch_stdin ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[2].revents != 0) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) break;
    }
    if (fds[0].revents == 0) continue;
    int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (active.load() >= kMaxConnections) {
      static constexpr std::string_view kBusy =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      send(client, kBusy.data(), kBusy.size(), MSG_NOSIGNAL);
      close(client);
      continue;
    }
    ++active;
    std::thread([client] {
      trellgate::serve_connection(client, policy);
      --active;
    }).detach();
  }
  std::cerr << "trellgate: stopping\n";
  close(listener);
  std::fflush(stderr);
  _exit(0);
}
