// The root readers of the two provision requests.

#include "contract/v0_9_0_alpha/state_aware/provision/isolation_session.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/wslc.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision {

support::Result<isolation_session::IsolationSessionProvisionRequest, support::json::PathError>
isolation_session::read_v0_9_isolation_session_provision_request(support::json::Reader& reader) {
  return support::json::read_root<IsolationSessionProvisionRequest>(reader);
}

support::Result<wslc::WslcProvisionRequest, support::json::PathError> wslc::read_v0_9_wslc_provision_request(
    support::json::Reader& reader) {
  return support::json::read_root<WslcProvisionRequest>(reader);
}

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware::provision
