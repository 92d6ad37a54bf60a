#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trellgate {

// Which hosts the proxy lets a client reach. A listed host matches itself
// (case-insensitively, without a trailing dot or IPv6 brackets); a listed
// "*.example.com" matches every name below example.com. The block list wins
// over the allow list; an unlisted host gets the default.
class HostPolicy {
 public:
  HostPolicy(bool default_allow, std::vector<std::string> allowed, std::vector<std::string> blocked);

  bool allows(std::string_view host) const;

 private:
  bool default_allow_;
  std::vector<std::string> allowed_;
  std::vector<std::string> blocked_;
};

// The comparable form of a host: lower case, no brackets, no trailing dot.
std::string normalize_host(std::string_view host);

}  // namespace trellgate
