#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

#include "platform/services.hpp"

namespace typeover {

// The messaging time-out of every accessibility element the helper asks.
inline constexpr float kMessagingTimeout = 0.25f;

struct KeyboardApp {
  platform::Element element;
  pid_t pid = 0;
};

// The application that receives typing: the system's focused application, or
// else the frontmost one.
std::optional<KeyboardApp> copyKeyboardApp(platform::Services& services);

// The attribute's value when it is an accessibility element.
std::optional<platform::Element> copyElement(platform::Accessibility& ax, const platform::Element& element,
                                             std::string_view attribute);

bool isEditableText(platform::Accessibility& ax, const platform::Element& element);

// Code editors break when manual accessibility is switched on, so they are
// never given it.
bool isCodeEditor(platform::Workspace& workspace, pid_t pid);

}  // namespace typeover
