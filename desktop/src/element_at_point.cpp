#include "deskpilot/element_at_point.hpp"

namespace deskpilot {

platform::AXResult<std::optional<platform::Element>> elementAtPoint(platform::Accessibility& ax,
                                                                    const platform::Element& asked, double x,
                                                                    double y) {
  return ax.copyElementAtPosition(asked, static_cast<float>(x), static_cast<float>(y));
}

}  // namespace deskpilot
