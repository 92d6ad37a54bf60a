#include "contract/v0_7_0_alpha/request.hpp"
#include "support/json/document.hpp"

namespace sarn_config_contract::published::v0_7_0_alpha::request {

support::Result<Request, support::json::PathError> read_v0_7_request(support::json::Reader& reader) {
  return support::json::read_root<Request>(reader);
}

}  // namespace sarn_config_contract::published::v0_7_0_alpha::request
