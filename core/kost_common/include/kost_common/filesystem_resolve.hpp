#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kost_common::filesystem_resolve {

struct ResolvedMount {
  std::string path;
  // Which of the three lists the path came from: 0, 1 or 2, in argument order.
  std::size_t list = 0;

  friend bool operator==(const ResolvedMount&, const ResolvedMount&) = default;
};

// All paths of the three lists, shallower paths (fewer non-empty components
// between "/" and "\") first; equals keep their order across the lists.
std::vector<ResolvedMount> resolve_path_plan(const std::vector<std::string>& first,
                                             const std::vector<std::string>& second,
                                             const std::vector<std::string>& third);

}  // namespace kost_common::filesystem_resolve
