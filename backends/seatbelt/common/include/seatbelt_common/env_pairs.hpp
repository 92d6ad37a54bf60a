#pragma once

#include <string>
#include <utility>
#include <vector>

namespace seatbelt_common {

// An environment as (name, value) pairs. Order matters: the launcher sets
// them in list order and the Terminal launch exports them in list order.
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace seatbelt_common
