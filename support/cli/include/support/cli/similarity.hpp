#pragma once

#include <string_view>

namespace support::cli {

// Jaro-Winkler similarity of two texts, from 0 (nothing alike) to 1 (equal).
double jaro_winkler(std::string_view a, std::string_view b);

}  // namespace support::cli
