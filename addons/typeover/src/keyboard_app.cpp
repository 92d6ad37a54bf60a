#include "typeover/keyboard_app.hpp"

#include <array>

namespace typeover {

namespace {

constexpr std::array<std::string_view, 6> kCodeEditors = {
    "com.microsoft.VSCode",          "com.microsoft.VSCodeInsiders",  "com.vscodium",
    "com.vscodium.VSCodiumInsiders", "com.todesktop.230313mzl4w4u92", "com.exafunction.windsurf",
};

constexpr std::array<std::string_view, 3> kTextRoles = {"AXTextField", "AXTextArea", "AXComboBox"};

}  // namespace

std::optional<KeyboardApp> copyKeyboardApp(platform::Services& services) {
  auto& ax = services.accessibility;
  std::optional<KeyboardApp> app;
  platform::Element systemWide = ax.createSystemWide();
  (void)ax.setMessagingTimeout(systemWide, kMessagingTimeout);
  if (auto focused = ax.copyAttributeValue(systemWide, "AXFocusedApplication"); focused && focused->isElement()) {
    if (auto pid = ax.getPid(focused->element())) app = KeyboardApp{focused->element(), *pid};
  }
  if (!app) {
    auto front = services.workspace.frontmostApplication();
    if (!front) return std::nullopt;
    app = KeyboardApp{ax.createApplication(front->pid), front->pid};
  }
  (void)ax.setMessagingTimeout(app->element, kMessagingTimeout);
  return app;
}

std::optional<platform::Element> copyElement(platform::Accessibility& ax, const platform::Element& element,
                                             std::string_view attribute) {
  auto value = ax.copyAttributeValue(element, attribute);
  if (!value || !value->isElement()) return std::nullopt;
  return value->element();
}

bool isEditableText(platform::Accessibility& ax, const platform::Element& element) {
  if (auto settable = ax.isAttributeSettable(element, "AXValue"); settable && *settable) return true;
  auto role = ax.copyAttributeValue(element, "AXRole");
  if (!role || !role->isString()) return false;
  for (auto r : kTextRoles) {
    if (role->string() == r) return true;
  }
  return false;
}

bool isCodeEditor(platform::Workspace& workspace, pid_t pid) {
  auto app = workspace.runningApplication(pid);
  if (!app || !app->bundleIdentifier) return false;
  for (auto id : kCodeEditors) {
    if (*app->bundleIdentifier == id) return true;
  }
  return false;
}

}  // namespace typeover
