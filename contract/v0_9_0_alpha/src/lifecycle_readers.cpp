// The root readers of the start, exec, stop and deprovision requests.

#include "contract/v0_9_0_alpha/state_aware/deprovision.hpp"
#include "contract/v0_9_0_alpha/state_aware/exec.hpp"
#include "contract/v0_9_0_alpha/state_aware/start.hpp"
#include "contract/v0_9_0_alpha/state_aware/stop.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::state_aware {

support::Result<start::StartRequest, support::json::PathError> start::read_v0_9_start_request(
    support::json::Reader& reader) {
  return support::json::read_root<StartRequest>(reader);
}

support::Result<exec::ExecRequest, support::json::PathError> exec::read_v0_9_exec_request(
    support::json::Reader& reader) {
  return support::json::read_root<ExecRequest>(reader);
}

support::Result<stop::StopRequest, support::json::PathError> stop::read_v0_9_stop_request(
    support::json::Reader& reader) {
  return support::json::read_root<StopRequest>(reader);
}

support::Result<deprovision::DeprovisionRequest, support::json::PathError> deprovision::read_v0_9_deprovision_request(
    support::json::Reader& reader) {
  return support::json::read_root<DeprovisionRequest>(reader);
}

}  // namespace sarn_config_contract::published::v0_9_0_alpha::state_aware
