#include "path_parent.hpp"

#include <vector>

namespace kost_common::detail {

std::optional<std::string_view> path_parent(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';

  // End offsets of the components that count.
  std::vector<std::size_t> ends;
  std::size_t pos = 0;
  bool first = true;
  while (pos <= path.size()) {
    const auto slash = path.find('/', pos);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view piece = path.substr(pos, end - pos);
    // A leading "." of a relative path is a component of its own.
    const bool counts = !piece.empty() && (piece != "." || (first && !rooted));
    if (counts) ends.push_back(end);
    first = false;
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }

  if (ends.empty()) return std::nullopt;
  ends.pop_back();
  if (!ends.empty()) return path.substr(0, ends.back());
  return rooted ? path.substr(0, 1) : path.substr(0, 0);
}

}  // namespace kost_common::detail
