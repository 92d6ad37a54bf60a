#include "kost_common/script_response.hpp"

#include <utility>

namespace kost_common::models {

ScriptResponse ScriptResponse::error_only(std::string message) {
  ScriptResponse response;
  response.stderr_text = message;
  response.error = std::move(message);
  response.exit_code = -1;
  response.status = kStatusNormal;
  return response;
}

}  // namespace kost_common::models
