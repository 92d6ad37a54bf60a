#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace deskpilot {

// The first `limit` user-perceived characters (extended grapheme clusters)
// of a UTF-8 text; a text that has no more than that is returned as it is.
std::string firstCharacters(std::string_view text, std::size_t limit);

}  // namespace deskpilot
