#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/observation.hpp"
#include "platform/cf_value.hpp"
#include "platform/element.hpp"

// Finding live elements among the ones an observation recorded; element
// identity is CFEqual.
namespace deskpilot {

// The index of the first recorded element that is `element`.
std::optional<std::size_t> observedIndex(const std::vector<platform::Element>& refs, const platform::Element& element);

// The key, as the observation spells it, of the first observed window whose
// element is `window` (an "AXWindow" value); nothing when the value is not an
// element or no observed window is it.
std::optional<std::string> observedWindowKey(const Observation& observation, const platform::CFValue& window);

}  // namespace deskpilot
