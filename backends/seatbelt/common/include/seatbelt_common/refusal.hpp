#pragma once

#include <string>

#include "kost_common/script_response.hpp"

namespace seatbelt_common::seatbelt_runner {

// Why the Seatbelt back end would not run a request: the message in
// `error` only (stdout, stderr and extended_error empty), no metadata, exit
// code -1, status 0.
kost_common::models::ScriptResponse refusal(std::string message);

}  // namespace seatbelt_common::seatbelt_runner
