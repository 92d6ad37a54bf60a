#pragma once

#include <sys/types.h>

#include <optional>
#include <utility>

#include "platform/accessibility.hpp"

namespace deskpilot {

// The focused element of one application: the error code of the read and the
// element when the read gave one.
std::pair<platform::AXError, std::optional<platform::Element>> appFocusedElement(platform::Accessibility& ax,
                                                                                 pid_t pid);

}  // namespace deskpilot
