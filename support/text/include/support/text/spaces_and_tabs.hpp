#pragma once

#include <string_view>

namespace support::text {

// The text without the spaces and tabs at both ends; other white space stays.
std::string_view trim_spaces_and_tabs(std::string_view text);

}  // namespace support::text
