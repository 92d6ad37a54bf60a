#include "kost_common/filesystem_resolve.hpp"

#include <algorithm>

namespace kost_common::filesystem_resolve {

namespace {

struct Candidate {
  std::string path;
  std::size_t components = 0;
  std::size_t list = 0;
  std::size_t index = 0;
};

// Non-empty pieces between "/" and "\" separators.
std::size_t count_components(std::string_view path) {
  std::size_t count = 0;
  bool in_piece = false;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      in_piece = false;
    } else if (!in_piece) {
      in_piece = true;
      ++count;
    }
  }
  return count;
}

}  // namespace

std::vector<ResolvedMount> resolve_path_plan(const std::vector<std::string>& first,
                                             const std::vector<std::string>& second,
                                             const std::vector<std::string>& third) {
  std::vector<Candidate> candidates;
  candidates.reserve(first.size() + second.size() + third.size());
  std::size_t index = 0;
  std::size_t list = 0;
  for (const auto* paths : {&first, &second, &third}) {
    for (const auto& path : *paths) candidates.push_back({path, count_components(path), list, index++});
    ++list;
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.components != b.components ? a.components < b.components : a.index < b.index;
  });

  std::vector<ResolvedMount> plan;
  plan.reserve(candidates.size());
  for (auto& candidate : candidates) plan.push_back({std::move(candidate.path), candidate.list});
  return plan;
}

}  // namespace kost_common::filesystem_resolve
