#include "contract/v0_9_0_alpha/one_shot.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::one_shot {

support::Result<Request, support::json::PathError> read_v0_9_one_shot_request(support::json::Reader& reader) {
  return support::json::read_root<Request>(reader);
}

}  // namespace sarn_config_contract::published::v0_9_0_alpha::one_shot
