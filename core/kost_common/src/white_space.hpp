#pragma once

#include <string_view>

namespace kost_common::detail {

// True when the text is empty or holds only Unicode White_Space characters,
// that is, when trimming white space leaves nothing.
bool is_blank(std::string_view text);

}  // namespace kost_common::detail
