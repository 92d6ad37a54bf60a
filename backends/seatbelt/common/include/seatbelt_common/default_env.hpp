#pragma once

#include <optional>
#include <string>

#include "kost_common/default_env.hpp"

namespace seatbelt_common {
using kost_common::default_env::EnvPairs;
}  // namespace seatbelt_common

namespace seatbelt_common::default_env {

// The Seatbelt back end's default set: PATH, HOME when a home is given, and
// TERM, in this order.
EnvPairs default_env(const std::optional<std::string>& home);

}  // namespace seatbelt_common::default_env
