#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rect.hpp"
#include "support/json/value.hpp"

// The request records of observation, capture and preview pinning. Each is
// read by `decode`: exact keys, undeclared keys ignored, null counts as absent
// for an optional key, a missing or null required key or a value of another
// JSON type fails the whole request. No value is tested beyond its type here;
// the entry points test what they need.
namespace deskpilot {

struct Scope {
  std::string kind;  // "desktop", "window" or "foreground_window", not checked here
  std::optional<std::string> windowId;

  static std::optional<Scope> fromJson(const support::json::Value& value);
};

struct ObserveRequest {
  std::string observationId;
  Scope scope;
  std::int64_t maxDepth = 0;
  std::int64_t maxElements = 0;
  std::int64_t maxStringCodeUnits = 0;
  std::int64_t treeBytes = 0;

  static std::optional<ObserveRequest> fromJson(const support::json::Value& value);
};

struct Region {
  std::string displayId;
  Rect imageRect;
  Rect desktopRect;

  static std::optional<Region> fromJson(const support::json::Value& value);
};

struct CapturePlan {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<Region> regions;
  std::optional<std::string> windowId;
  std::optional<std::string> offScreenObservationId;
  std::optional<std::vector<std::string>> excludeWindowIds;

  static std::optional<CapturePlan> fromJson(const support::json::Value& value);
};

struct PreviewRequest {
  std::string token;
  std::optional<std::string> observationId;
  std::optional<std::string> windowId;

  static std::optional<PreviewRequest> fromJson(const support::json::Value& value);
};

}  // namespace deskpilot
