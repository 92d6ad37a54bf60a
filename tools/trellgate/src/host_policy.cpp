#include "trellgate/host_policy.hpp"

#include <cctype>
#include <utility>

namespace trellgate {

std::string normalize_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::string out(host);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

bool matches(const std::string& entry, const std::string& host) {
  if (entry.starts_with("*.")) {
    std::string_view suffix = std::string_view(entry).substr(1);  // ".example.com"
    return host.size() > suffix.size() && host.ends_with(suffix);
  }
  return entry == host;
}

bool any_matches(const std::vector<std::string>& entries, const std::string& host) {
  for (const std::string& entry : entries) {
    if (matches(entry, host)) return true;
  }
  return false;
}

std::vector<std::string> normalized(std::vector<std::string> hosts) {
  for (std::string& host : hosts) host = normalize_host(host);
  return hosts;
}

}  // namespace

HostPolicy::HostPolicy(bool default_allow, std::vector<std::string> allowed, std::vector<std::string> blocked)
    : default_allow_(default_allow),
      allowed_(normalized(std::move(allowed))),
      blocked_(normalized(std::move(blocked))) {}

bool HostPolicy::allows(std::string_view host) const {
  std::string name = normalize_host(host);
  if (name.empty()) return false;
  if (any_matches(blocked_, name)) return false;
  if (any_matches(allowed_, name)) return true;
  return default_allow_;
}

}  // namespace trellgate
