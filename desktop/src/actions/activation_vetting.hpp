#pragma once

#include <string_view>

#include "actions/menu_policy.hpp"
#include "core/desk.hpp"
#include "input/input_event.hpp"
#include "platform/element.hpp"
#include "support/json/value.hpp"

// Vetting of an input event that may activate something, before the agent
// posts it: a pointer press or release is judged by the element under its
// point, Return, Space, keypad Enter and typed activation text by the menus
// open in the receiving application. The judgements on the target window
// and process are the ones posting makes.
namespace deskpilot {

inline constexpr std::string_view kPointerActivationNeedsPoint = "A pointer activation needs a point";

// Key codes whose press activates what has focus.
inline constexpr std::uint16_t kReturnKey = 36;
inline constexpr std::uint16_t kSpaceKey = 49;
inline constexpr std::uint16_t kKeypadEnterKey = 76;

// The policy's verdict on the event as a result envelope: cancelled,
// "policy_denied", the "backend_unavailable" failure when the menu state was
// not established, "ok", or the failure kPointerActivationNeedsPoint.
support::json::Value checkActivation(const Desk& desk, MenuPolicy& policy, const InputEvent& event);

// Whether a key or text event would activate a refused menu item of the
// receiving application: its focused menu item, a selected menu-bar item, or
// the highlighted item of an open menu or submenu. With `allowSelected`
// false any open menu refuses. Sets the policy's `unread` when the receiving
// application, its focus or an open menu's highlighted item cannot be told.
bool keyboardRefused(const Desk& desk, MenuPolicy& policy, const platform::Element& systemWide, const InputEvent& event,
                     bool allowSelected = true);

}  // namespace deskpilot
