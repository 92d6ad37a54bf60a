#include "kost_common/common_request_ir.hpp"

#include <cstddef>

namespace kost_common::common_request_ir {

std::string_view to_text(IrContainment value) {
  const auto index = static_cast<std::size_t>(value);
  return index < kIrContainmentTexts.size() ? kIrContainmentTexts[index] : std::string_view{};
}

}  // namespace kost_common::common_request_ir
