#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/reserved_chord.hpp"
#include "core/desk.hpp"
#include "input/input_event.hpp"
#include "input/window_pointer_transport.hpp"
#include "platform/element.hpp"
#include "reading/ax_reader.hpp"
#include "support/json/value.hpp"

// Inspection: the live check the agent runs just before it acts on what it
// observed. It reports facts, never changes anything, and reads the registry
// without writing to it.
namespace deskpilot {

// Texts of inspection.
inline constexpr std::string_view kMalformedInspectRequest = "Malformed inspect request";
inline constexpr std::string_view kInspectedObservationReleased = "The observation was released";
inline constexpr std::string_view kElementNotInObservation = "The element is not in the observation";

struct InspectRequest {
  struct Point {
    double x = 0;
    double y = 0;

    static std::optional<Point> fromJson(const support::json::Value& value);
  };

  // When present the request only vets this event against the menu policy.
  std::optional<InputEvent> activation;
  std::optional<std::vector<ReservedChord>> reservedChords;  // absent and empty differ
  std::string observationId;
  std::optional<std::string> windowId;
  std::optional<std::int64_t> elementIndex;
  std::optional<Point> point;
  std::int64_t maxStringCodeUnits = 0;
  std::optional<bool> backgroundPointer;
  std::optional<bool> allowWindowOnly;

  // Also refuses a "maxStringCodeUnits" below 1, so that a request that
  // decodes can run.
  static std::optional<InspectRequest> fromJson(const support::json::Value& value);
};

// The inspection result, always with its ten keys: "outcome", "targetWindow",
// "foregroundWindowId", "element", "focus", "hit", "windowAtPoint",
// "hitWindowId", "targetAppFocus" and "backgroundPointer"; or an envelope
// (no trust, cancelled, a released observation or element). A request with
// an activation answers the menu policy's verdict on it instead.
support::json::Value inspect(const Desk& desk, WindowPointerTransport& transport, const InspectRequest& request,
                             std::uint64_t requestId);

// {"identity": "same", "current": description} for an element that still
// answers, {"identity": "missing"} for one that is gone, and
// {"identity": "unavailable"} when that cannot be told.
support::json::Value liveElement(const AXReader& reader, const platform::Element& element, std::int64_t limit);

}  // namespace deskpilot
