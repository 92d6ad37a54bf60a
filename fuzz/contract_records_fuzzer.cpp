// The strict record readers of every contract family on any bytes, each root
// record in turn: whatever they refuse, the message is one escaped line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contract/dev/one_shot.hpp"
#include "contract/dev/state_aware/deprovision.hpp"
#include "contract/dev/state_aware/exec.hpp"
#include "contract/dev/state_aware/provision/isolation_session.hpp"
#include "contract/dev/state_aware/provision/windows_sandbox.hpp"
#include "contract/dev/state_aware/provision/wslc.hpp"
#include "contract/dev/state_aware/start.hpp"
#include "contract/dev/state_aware/stop.hpp"
#include "contract/v0_6_0_alpha/request.hpp"
#include "contract/v0_7_0_alpha/request.hpp"
#include "contract/v0_8_0_alpha/request.hpp"
#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "contract/v0_9_0_alpha/state_aware/deprovision.hpp"
#include "contract/v0_9_0_alpha/state_aware/exec.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/isolation_session.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/wslc.hpp"
#include "contract/v0_9_0_alpha/state_aware/start.hpp"
#include "contract/v0_9_0_alpha/state_aware/stop.hpp"
#include "fuzz/check.hpp"
#include "kost_common/config_deserialize_from_str.hpp"

namespace {

namespace dev = sarn_config_contract::dev;
namespace dev_provision = sarn_config_contract::dev::state_aware::provision;
namespace v0_6 = sarn_config_contract::published::v0_6_0_alpha;
namespace v0_7 = sarn_config_contract::published::v0_7_0_alpha;
namespace v0_8 = sarn_config_contract::published::v0_8_0_alpha;
namespace v0_9 = sarn_config_contract::published::v0_9_0_alpha;

template <auto RootReader>
void read_as(std::string_view text) {
  auto read = kost_common::config_deserialize::from_str(text, RootReader);
  if (!read) fuzz::expect_escaped_message(read.error().display(), "a record error is one escaped line");
}

// Reads the text as each of a family's root records.
template <auto... RootReaders>
void read_as_each(std::string_view text) {
  (read_as<RootReaders>(text), ...);
}

// One entry per contract family: its root record readers.
constexpr void (*kFamilies[])(std::string_view) = {
    read_as_each<dev::one_shot::read_dev_one_shot_request,  // 0.10.0-alpha
                 dev_provision::isolation_session::read_dev_isolation_session_provision_request,
                 dev_provision::windows_sandbox::read_dev_windows_sandbox_provision_request,
                 dev_provision::wslc::read_dev_wslc_provision_request, dev::state_aware::start::read_dev_start_request,
                 dev::state_aware::exec::read_dev_exec_request, dev::state_aware::stop::read_dev_stop_request,
                 dev::state_aware::deprovision::read_dev_deprovision_request>,
    read_as_each<v0_9::one_shot::read_v0_9_one_shot_request,  // 0.9.0-alpha
                 v0_9::state_aware::provision::isolation_session::read_v0_9_isolation_session_provision_request,
                 v0_9::state_aware::provision::wslc::read_v0_9_wslc_provision_request,
                 v0_9::state_aware::start::read_v0_9_start_request, v0_9::state_aware::exec::read_v0_9_exec_request,
                 v0_9::state_aware::stop::read_v0_9_stop_request,
                 v0_9::state_aware::deprovision::read_v0_9_deprovision_request>,
    read_as_each<v0_8::request::read_v0_8_request>,  // 0.8.0-alpha to 0.6.0-alpha: one-shot requests only
    read_as_each<v0_7::request::read_v0_7_request>,
    read_as_each<v0_6::request::read_v0_6_request>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  for (auto read_family : kFamilies) read_family(text);
  return 0;
}
