#include "inspect/observation_lookup.hpp"

#include <algorithm>

namespace deskpilot {

std::optional<std::size_t> observedIndex(const std::vector<platform::Element>& refs, const platform::Element& element) {
  auto it = std::find(refs.begin(), refs.end(), element);
  if (it == refs.end()) return std::nullopt;
  return static_cast<std::size_t>(it - refs.begin());
}

std::optional<std::string> observedWindowKey(const Observation& observation, const platform::CFValue& window) {
  if (!window.isElement()) return std::nullopt;
  for (const auto& [key, element] : observation.windows) {
    if (element == window.element()) return key;
  }
  return std::nullopt;
}

}  // namespace deskpilot
