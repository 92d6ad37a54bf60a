#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/desk.hpp"
#include "support/json/value.hpp"

// The live descendants of one observed element, read breadth first within
// the request's limits, for looking deeper than the observation went.
namespace deskpilot {

// Texts of subtrees.
inline constexpr std::string_view kMalformedSubtreeRequest = "Malformed subtree request";
inline constexpr std::string_view kSubtreeRootNotObserved = "The element is not in a live observation";

struct SubtreeRequest {
  std::string observationId;
  std::int64_t index = 0;
  std::int64_t maxElements = 0;
  std::int64_t maxDepth = 0;  // the root's children are depth 1
  std::int64_t maxStringCodeUnits = 0;

  // Also refuses limits below 1, so that a request that decodes can run.
  static std::optional<SubtreeRequest> fromJson(const support::json::Value& value);
};

// {"outcome": "ok", "present": false} when the root no longer answers with a
// role; otherwise {"outcome": "ok", "present": true, "bounds", "elements",
// "limited"}: each described descendant with "observed" (its index among the
// observed elements, or null), and whether anything was left out. Or an
// envelope: no trust, cancelled, or a root that is not in the observation.
support::json::Value subtree(const Desk& desk, const SubtreeRequest& request, std::uint64_t requestId);

}  // namespace deskpilot
