#include "contract/v0_9_0_alpha/request.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::request {

support::Result<void, RequestParseError> validate_one_shot_request(const one_shot::Request& request) {
  if (request.containment != one_shot::Containment::IsolationSession) return {};
  if (!dev::request::states_open_network(request.network, request.runtime_config)) {
    return std::unexpected(RequestParseError{"one-shot", kIsolationSessionNetworkText});
  }
  return {};
}

}  // namespace sarn_config_contract::published::v0_9_0_alpha::request
