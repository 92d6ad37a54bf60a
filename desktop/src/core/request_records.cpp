#include "core/request_records.hpp"

#include "core/decode.hpp"

namespace deskpilot {

using decoding::Fields;
using support::json::Value;

std::optional<Scope> Scope::fromJson(const Value& value) {
  Scope s;
  Fields f(value);
  f.required("kind", s.kind);
  f.optional("windowId", s.windowId);
  if (!f.ok()) return std::nullopt;
  return s;
}

std::optional<ObserveRequest> ObserveRequest::fromJson(const Value& value) {
  ObserveRequest r;
  Fields f(value);
  f.required("observationId", r.observationId);
  f.required("scope", r.scope);
  f.required("maxDepth", r.maxDepth);
  f.required("maxElements", r.maxElements);
  f.required("maxStringCodeUnits", r.maxStringCodeUnits);
  f.required("treeBytes", r.treeBytes);
  if (!f.ok()) return std::nullopt;
  return r;
}

std::optional<Region> Region::fromJson(const Value& value) {
  Region r;
  Fields f(value);
  f.required("displayId", r.displayId);
  f.required("imageRect", r.imageRect);
  f.required("desktopRect", r.desktopRect);
  if (!f.ok()) return std::nullopt;
  return r;
}

std::optional<CapturePlan> CapturePlan::fromJson(const Value& value) {
  CapturePlan p;
  Fields f(value);
  f.required("width", p.width);
  f.required("height", p.height);
  f.required("regions", p.regions);
  f.optional("windowId", p.windowId);
  f.optional("offScreenObservationId", p.offScreenObservationId);
  f.optional("excludeWindowIds", p.excludeWindowIds);
  if (!f.ok()) return std::nullopt;
  return p;
}

std::optional<PreviewRequest> PreviewRequest::fromJson(const Value& value) {
  PreviewRequest r;
  Fields f(value);
  f.required("token", r.token);
  f.optional("observationId", r.observationId);
  f.optional("windowId", r.windowId);
  if (!f.ok()) return std::nullopt;
  return r;
}

}  // namespace deskpilot
