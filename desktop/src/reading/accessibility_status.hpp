#pragma once

#include <string>
#include <vector>

#include "support/json/value.hpp"

namespace deskpilot {

// {"status": "available"} without reasons; otherwise "unavailable" when
// nothing at all could be read, else "partial", with the distinct reasons in
// order of first appearance joined by "; ".
support::json::Value accessibility(const std::vector<std::string>& reasons, bool unreadAll);

}  // namespace deskpilot
