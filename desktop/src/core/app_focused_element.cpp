#include "core/app_focused_element.hpp"

namespace deskpilot {

std::pair<platform::AXError, std::optional<platform::Element>> appFocusedElement(platform::Accessibility& ax,
                                                                                 pid_t pid) {
  platform::Element app = ax.createApplication(pid);
  (void)ax.setMessagingTimeout(app, 1.0f);
  auto value = ax.copyAttributeValue(app, "AXFocusedUIElement");
  if (!value) return {value.error(), std::nullopt};
  if (!value->isElement()) return {platform::AXError::Success, std::nullopt};
  return {platform::AXError::Success, value->element()};
}

}  // namespace deskpilot
