#include "contract/dev/primitives.hpp"

namespace sarn_config_contract::dev::primitives {

support::Result<NonEmptyString, std::string_view> NonEmptyString::create(std::string text) {
  if (text.empty()) return std::unexpected(kEmptyStringText);
  return NonEmptyString(std::move(text));
}

}  // namespace sarn_config_contract::dev::primitives
