#include "support/text/spaces_and_tabs.hpp"

namespace support::text {

std::string_view trim_spaces_and_tabs(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace support::text
