// The tables of the records that are this family's own (the one-shot
// request, the WSL port mapping, and the lifecycle requests under this
// family's version); the records it shares with 0.10.0-alpha are checked
// there.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "contract/v0_9_0_alpha/state_aware/deprovision.hpp"
#include "contract/v0_9_0_alpha/state_aware/exec.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/isolation_session.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/wslc.hpp"
#include "contract/v0_9_0_alpha/state_aware/start.hpp"
#include "contract/v0_9_0_alpha/state_aware/stop.hpp"
#include "contract/v0_9_0_alpha/wslc.hpp"
#include "read_cases.hpp"

namespace contract_v0_9_test {
namespace {

namespace v0_9 = sarn_config_contract::published::v0_9_0_alpha;
using contract_test::failure_of;
using contract_test::RecordTable;
using contract_test::TableCase;

const std::string kPhaseRequestKeys = "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `telemetry`";

const TableCase kTables[] = {
    {"Request", failure_of<v0_9::one_shot::Request>,
     "one of `$schema`, `_comment`, `version`, `containerId`, `containment`, `lifecycle`, `process`, `filesystem`, "
     "`fallback`, `network`, `ui`, `appContainer`, `processContainer`, `lxc`, `macos_sandbox`, `seatbelt`, "
     "`runtimeConfig`, `telemetry`, `wslc`",
     "invalid length 2, expected struct Request with 17 elements"},
    {"OneShotWslc", failure_of<v0_9::wslc::OneShotWslc>,
     "one of `targetOs`, `image`, `imageTarPath`, `cpuCount`, `memoryMb`, `gpu`, `storagePath`, `portMappings`",
     std::nullopt},
    {"PortMapping", failure_of<v0_9::wslc::PortMapping>, "one of `windowsPort`, `containerPort`, `protocol`",
     "invalid length 0, expected struct PortMapping with 3 elements"},
    {"StartRequest", failure_of<v0_9::state_aware::start::StartRequest>, kPhaseRequestKeys,
     "invalid length 2, expected struct StartRequest with 6 elements"},
    {"StopRequest", failure_of<v0_9::state_aware::stop::StopRequest>, kPhaseRequestKeys,
     "invalid length 2, expected struct StopRequest with 6 elements"},
    {"DeprovisionRequest", failure_of<v0_9::state_aware::deprovision::DeprovisionRequest>, kPhaseRequestKeys,
     "invalid length 2, expected struct DeprovisionRequest with 6 elements"},
    {"ExecRequest", failure_of<v0_9::state_aware::exec::ExecRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `sandboxId`, `process`, `network`, `runtimeConfig`, "
     "`telemetry`",
     "invalid length 2, expected struct ExecRequest with 9 elements"},
    {"IsolationSessionProvisionRequest",
     failure_of<v0_9::state_aware::provision::isolation_session::IsolationSessionProvisionRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `network`, `telemetry`, `isolationSession`",
     "invalid length 2, expected struct IsolationSessionProvisionRequest with 8 elements"},
    {"WslcProvisionRequest", failure_of<v0_9::state_aware::provision::wslc::WslcProvisionRequest>,
     "one of `$schema`, `_comment`, `version`, `phase`, `containment`, `filesystem`, `network`, `telemetry`, "
     "`wslc`",
     "invalid length 2, expected struct WslcProvisionRequest with 9 elements"},
};

INSTANTIATE_TEST_SUITE_P(V0_9, RecordTable, testing::ValuesIn(kTables), contract_test::record_name);

}  // namespace
}  // namespace contract_v0_9_test
