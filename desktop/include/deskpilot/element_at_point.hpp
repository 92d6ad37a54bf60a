#pragma once

#include <optional>

#include "platform/accessibility.hpp"

namespace deskpilot {

// The accessibility hit test at a desktop point, asked of the system-wide
// element or an application's element; the call takes the point in single
// precision. A success may come without an element.
platform::AXResult<std::optional<platform::Element>> elementAtPoint(platform::Accessibility& ax,
                                                                    const platform::Element& asked, double x,
                                                                    double y);

}  // namespace deskpilot
