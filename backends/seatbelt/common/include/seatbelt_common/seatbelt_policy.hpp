#pragma once

#include <string>

#include "kost_common/execution_request.hpp"
#include "support/result.hpp"

// Network settings that a Seatbelt profile cannot enforce.
namespace seatbelt_common::seatbelt_policy {

// Fails with the refusal text of the first rule the policy breaks.
support::Result<void, std::string> validate_seatbelt_network_policy(const kost_common::models::ContainerPolicy& policy);

}  // namespace seatbelt_common::seatbelt_policy
