#include "seatbelt_common/default_env.hpp"

namespace seatbelt_common::default_env {

EnvPairs default_env(const std::optional<std::string>& home) {
  EnvPairs pairs;
  pairs.emplace_back("PATH", "/usr/bin:/bin:/usr/sbin:/sbin");
  if (home) pairs.emplace_back("HOME", *home);
  pairs.emplace_back("TERM", "xterm-256color");
  return pairs;
}

}  // namespace seatbelt_common::default_env
