#pragma once

#include "core/desk.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// {"pid", "windowId"} of the frontmost normal window as the window server
// orders them, under its registry alias when it has one; both null when
// there is none. Reads no accessibility tree.
support::json::Value frontmost(const Desk& desk);

}  // namespace deskpilot
