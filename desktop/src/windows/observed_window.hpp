#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/registry.hpp"

namespace deskpilot {

// The answer of window operations for a window no stored observation holds.
inline constexpr std::string_view kWindowNotInObservation = "The window is not in a live observation";

// The first entry of an observation's map by public window id (its `windows`
// or its `pids`) whose id stands, through the registry's aliases, for the
// same window as `windowId`; the map's end when none does. The registry lock
// is taken for each lookup alone.
template <class Map>
typename Map::const_iterator findObservedWindow(Registry& registry, const Map& map, const std::string& windowId) {
  std::string wanted = registry.publicWindowId(windowId);
  return std::find_if(map.begin(), map.end(),
                      [&](const auto& entry) { return registry.publicWindowId(entry.first) == wanted; });
}

}  // namespace deskpilot
