#include "kost_common/common_request_ir.hpp"

#include <array>

namespace kost_common::common_request_ir {

std::string_view to_text(IrContainment value) {
  static constexpr std::array<std::string_view, 11> texts{
      "process", "processcontainer", "vm",       "windows_sandbox",   "lxc",       "microvm",
      "hyperlight", "wslc",          "seatbelt", "isolation_session", "bubblewrap"};
  const auto index = static_cast<std::size_t>(value);
  return index < texts.size() ? texts[index] : std::string_view{};
}

}  // namespace kost_common::common_request_ir
