#include "contract/dev/one_shot.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::dev::one_shot {

support::Result<Request, support::json::PathError> read_dev_one_shot_request(support::json::Reader& reader) {
  return support::json::read_root<Request>(reader);
}

}  // namespace sarn_config_contract::dev::one_shot
