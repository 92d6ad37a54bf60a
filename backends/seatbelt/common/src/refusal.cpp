#include "seatbelt_common/refusal.hpp"

#include <utility>

namespace seatbelt_common::seatbelt_runner {

kost_common::models::ScriptResponse refusal(std::string message) {
  kost_common::models::ScriptResponse response;
  response.error = std::move(message);
  response.exit_code = -1;
  response.status = kost_common::models::kStatusNormal;
  return response;
}

}  // namespace seatbelt_common::seatbelt_runner
