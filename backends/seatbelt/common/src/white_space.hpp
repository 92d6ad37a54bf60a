#pragma once

#include <string_view>

namespace seatbelt_common::detail {

// Empty, or only Unicode White_Space characters.
bool is_blank(std::string_view text);

}  // namespace seatbelt_common::detail
