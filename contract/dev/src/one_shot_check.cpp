#include "contract/dev/request.hpp"

namespace sarn_config_contract::dev::request {

std::string RequestParseError::display() const {
  return "Invalid " + std::string(kind) + " request: " + std::string(message);
}

namespace {

using network::NetworkAction;

bool states_open_network(const one_shot::Request& request) {
  if (!request.network || !request.network->egress || !request.network->ingress) return false;
  const auto& egress = *request.network->egress;
  const auto& ingress = *request.network->ingress;
  if (egress.default_value != NetworkAction::Allow) return false;
  // An empty rule list is still a rule list.
  if (egress.allow || egress.deny) return false;
  if (ingress.default_value != NetworkAction::Allow) return false;
  if (ingress.host_loopback != NetworkAction::Allow) return false;
  if (request.runtime_config && request.runtime_config->network_proxy) return false;
  return true;
}

}  // namespace

support::Result<void, RequestParseError> validate_one_shot_request(const one_shot::Request& request) {
  if (request.containment != one_shot::Containment::IsolationSession) return {};
  if (!states_open_network(request)) {
    return std::unexpected(RequestParseError{"one-shot", kIsolationSessionNetworkText});
  }
  return {};
}

}  // namespace sarn_config_contract::dev::request
