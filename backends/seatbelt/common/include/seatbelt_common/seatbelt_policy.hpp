#pragma once

#include <optional>
#include <string>

#include "kost_common/execution_request.hpp"

// Network settings that a Seatbelt profile cannot enforce.
namespace seatbelt_common::seatbelt_policy {

// The refusal text of the first rule the policy breaks, or nothing.
std::optional<std::string> validate_seatbelt_network_policy(const kost_common::models::ContainerPolicy& policy);

}  // namespace seatbelt_common::seatbelt_policy
