#pragma once

#include <cstdint>
#include <string_view>

#include "core/desk.hpp"
#include "core/request_records.hpp"
#include "support/json/value.hpp"

namespace deskpilot {

// Scope kinds of an observation.
inline constexpr std::string_view kScopeDesktop = "desktop";
inline constexpr std::string_view kScopeWindow = "window";
inline constexpr std::string_view kScopeForegroundWindow = "foreground_window";

// Whether `observe` may run the request: a known scope kind and a clip limit
// of at least one code unit.
bool isRunnableObserveRequest(const ObserveRequest& request);

// The agent's view of the desktop: windows with stable ids, their elements as
// one flat list, the foreground menus and the focus. Stores the Observation
// under the request's observation id. Answers the result document, the
// cancelled result or the missing-permission result.
support::json::Value observe(const Desk& desk, const ObserveRequest& request, std::uint64_t requestId);

}  // namespace deskpilot
