#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/desk.hpp"
#include "core/on_screen_window.hpp"
#include "platform/element.hpp"
#include "reading/ax_reader.hpp"

namespace deskpilot {

// The public id of the focused (else main) window of the application that has
// accessibility focus, matched against the on-screen windows by frame and,
// among windows of one frame, by title; the flag tells that another window of
// that application shares the frame and title, so no id could be given.
std::pair<std::optional<std::string>, bool> foregroundWindow(const Desk& desk, const AXReader& reader,
                                                             const std::vector<OnScreenWindow>& windows,
                                                             const platform::Element& systemWide, const Budget& budget);

}  // namespace deskpilot
