// The root readers of the three provision requests.

#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/dev/state_aware/provision/windows_sandbox.hpp"
#include "contract/dev/state_aware/provision/wslc.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::dev::state_aware::provision {

support::Result<isolation_session::IsolationSessionProvisionRequest, support::json::PathError>
isolation_session::read_dev_isolation_session_provision_request(support::json::Reader& reader) {
  return support::json::read_root<IsolationSessionProvisionRequest>(reader);
}

support::Result<windows_sandbox::WindowsSandboxProvisionRequest, support::json::PathError>
windows_sandbox::read_dev_windows_sandbox_provision_request(support::json::Reader& reader) {
  return support::json::read_root<WindowsSandboxProvisionRequest>(reader);
}

support::Result<wslc::WslcProvisionRequest, support::json::PathError> wslc::read_dev_wslc_provision_request(
    support::json::Reader& reader) {
  return support::json::read_root<WslcProvisionRequest>(reader);
}

}  // namespace sarn_config_contract::dev::state_aware::provision
