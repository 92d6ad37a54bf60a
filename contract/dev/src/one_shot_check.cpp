#include "contract/dev/request.hpp"

namespace sarn_config_contract::dev::request {

std::string RequestParseError::display() const {
  return "Invalid " + std::string(kind) + " request: " + std::string(message);
}

bool states_open_network(const primitives::OptionalField<network::Network>& network,
                         const primitives::OptionalField<stable::RuntimeConfig>& runtime_config) {
  using network::NetworkAction;
  if (!network || !network->egress || !network->ingress) return false;
  const auto& egress = *network->egress;
  const auto& ingress = *network->ingress;
  if (egress.default_value != NetworkAction::Allow) return false;
  // An empty rule list is still a rule list.
  if (egress.allow || egress.deny) return false;
  if (ingress.default_value != NetworkAction::Allow) return false;
  if (ingress.host_loopback != NetworkAction::Allow) return false;
  if (runtime_config && runtime_config->network_proxy) return false;
  return true;
}

support::Result<void, RequestParseError> validate_one_shot_request(const one_shot::Request& request) {
  if (request.containment != one_shot::Containment::IsolationSession) return {};
  if (!states_open_network(request.network, request.runtime_config)) {
    return std::unexpected(RequestParseError{"one-shot", kIsolationSessionNetworkText});
  }
  return {};
}

}  // namespace sarn_config_contract::dev::request
