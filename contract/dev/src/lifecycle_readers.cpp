// The root readers of the start, exec, stop and deprovision requests.

#include "contract/dev/state_aware/deprovision.hpp"
#include "contract/dev/state_aware/exec.hpp"
#include "contract/dev/state_aware/start.hpp"
#include "contract/dev/state_aware/stop.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::dev::state_aware {

support::Result<start::StartRequest, support::json::PathError> start::read_dev_start_request(
    support::json::Reader& reader) {
  return support::json::read_root<StartRequest>(reader);
}

support::Result<exec::ExecRequest, support::json::PathError> exec::read_dev_exec_request(
    support::json::Reader& reader) {
  return support::json::read_root<ExecRequest>(reader);
}

support::Result<stop::StopRequest, support::json::PathError> stop::read_dev_stop_request(
    support::json::Reader& reader) {
  return support::json::read_root<StopRequest>(reader);
}

support::Result<deprovision::DeprovisionRequest, support::json::PathError> deprovision::read_dev_deprovision_request(
    support::json::Reader& reader) {
  return support::json::read_root<DeprovisionRequest>(reader);
}

}  // namespace sarn_config_contract::dev::state_aware
