#include "actions/element_action.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "actions/menu_policy.hpp"
#include "core/app_focused_element.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "reading/ax_reader.hpp"
#include "support/text/c_number.hpp"
#include "support/text/spaces_and_tabs.hpp"

namespace deskpilot {

using platform::AXError;
using platform::CFValue;
using platform::Element;
using support::json::Object;
using support::json::Value;

namespace {

// Roles that hold editable text.
bool isTextRole(const platform::AXResult<CFValue>& role) {
  static const std::array<std::string_view, 3> kTextRoles{"AXTextField", "AXTextArea", "AXComboBox"};
  if (!role || !role->isString()) return false;
  return std::find(kTextRoles.begin(), kTextRoles.end(), role->string()) != kTextRoles.end();
}

// The actions that may open or choose a menu item.
bool isVettedAction(std::string_view name) {
  return name == "AXPress" || name == "AXPick" || name == "AXConfirm" || name == "AXOpen" || name == "AXShowMenu";
}

// A whole text as a finite number, read the way the C locale's strtod does.
std::optional<double> finiteNumber(std::string_view text) {
  std::string trimmed(support::text::trim_spaces_and_tabs(text));
  // strtod would skip this white space itself; the text must begin with the
  // number.
  if (trimmed.empty() || std::string_view(" \t\n\v\f\r", 6).find(trimmed.front()) != std::string_view::npos ||
      trimmed.front() == '\0') {
    return std::nullopt;
  }
  char* end = nullptr;
  double value = support::text::strtod_c(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The answer to the error code of the perform or set call.
Value sent(const platform::AXResult<void>& result) {
  if (result) return okResult();
  return failed(kCodeActionResultUnknown, "The accessibility API reported error " +
                                              std::to_string(platform::code(result.error())) +
                                              " after the action was sent");
}

// One verified write.
class VerifiedWrite {
 public:
  VerifiedWrite(const Desk& desk, std::uint64_t requestId)
      : ax_(desk.services.accessibility), registry_(desk.registry), requestId_(requestId) {}

  Value run(const Element& element, std::string_view attribute, const CFValue& value, bool keepAddressFocus) {
    auto role = ax_.copyAttributeValue(element, "AXRole");
    if (!role || !role->isString()) return unverified();
    bool focusableText = isTextRole(role) && ax_.isAttributeSettable(element, "AXFocused").value_or(false);
    if (cancelled()) return cancelledResult();

    if (keepAddressFocus) {
      // An address field commits only while it keeps the focus.
      if (!focusableText) return unverified();
      if (!ax_.setAttributeValue(element, "AXFocused", CFValue(true))) return unverified();
      if (cancelled()) return cancelledResult();
    }
    if (!ax_.setAttributeValue(element, attribute, value)) return unverified();
    if (cancelled()) return cancelledResult();

    if (focusableText && !keepAddressFocus) {
      auto focused = ax_.copyAttributeValue(element, "AXFocused");
      if (!focused || !focused->isBoolean()) return unverified();
      if (cancelled()) return cancelledResult();
      // Leaving the field commits the edit.
      if (focused->boolean()) (void)ax_.setAttributeValue(element, "AXFocused", CFValue(false));
    }
    if (cancelled()) return cancelledResult();

    auto readBack = ax_.copyAttributeValue(element, attribute);
    if (!readBack || *readBack != value) return unverified();
    if (keepAddressFocus) {
      auto pid = ax_.getPid(element);
      if (!pid) return unverified();
      auto focusedNow = appFocusedElement(ax_, *pid).second;
      if (!focusedNow || *focusedNow != element) return unverified();
    }
    if (cancelled()) return cancelledResult();
    return Object{{"outcome", "ok"}, {"valueVerified", true}};
  }

 private:
  static Value unverified() { return failed(kCodeActionResultUnknown, kValueNotVerified); }
  bool cancelled() { return registry_.isCancelled(requestId_); }

  platform::Accessibility& ax_;
  Registry& registry_;
  std::uint64_t requestId_;
};

}  // namespace

std::optional<ElementActionRequest> ElementActionRequest::fromJson(const Value& value) {
  ElementActionRequest r;
  decoding::Fields f(value);
  f.optional("reservedChords", r.reservedChords);
  f.required("observationId", r.observationId);
  f.required("index", r.index);
  f.required("kind", r.kind);
  f.required("name", r.name);
  f.optional("bool", r.boolValue);
  f.optional("string", r.string);
  if (!f.ok()) return std::nullopt;
  return r;
}

std::optional<CFValue> settableValue(platform::Accessibility& ax, const Element& element, std::string_view attribute,
                                     const std::string& text) {
  if (isTextRole(ax.copyAttributeValue(element, "AXRole"))) return CFValue(text);
  auto current = ax.copyAttributeValue(element, attribute);
  if (!current || !current->isNumber()) return CFValue(text);
  auto number = finiteNumber(text);
  if (!number) return std::nullopt;
  return CFValue(*number);
}

Value writeValue(const Desk& desk, const Element& element, std::string_view attribute, const CFValue& value,
                 std::uint64_t requestId, bool keepAddressFocus) {
  return VerifiedWrite(desk, requestId).run(element, attribute, value, keepAddressFocus);
}

Value elementAction(const Desk& desk, const ElementActionRequest& request, std::uint64_t requestId) {
  platform::Accessibility& ax = desk.services.accessibility;
  Registry& registry = desk.registry;
  if (!ax.isProcessTrusted()) return accessibilityMissing();
  if (registry.isCancelled(requestId)) return cancelledResult();

  // A copy: a release from now on does not take the element away.
  auto observation = registry.observation(request.observationId);
  if (!observation || request.index < 0 || static_cast<std::uint64_t>(request.index) >= observation->refs.size()) {
    return failed(kObservationReleased);
  }
  const Element element = observation->refs[static_cast<std::size_t>(request.index)];
  bool action = request.kind == "ax_action";
  bool attribute = request.kind == "ax_attribute";

  // Focusing web content of a Safari window on another Space would pull
  // that Space forward.
  if (attribute && request.name == "AXFocused" && request.boolValue == true &&
      observation->offSpaceSafariWebElements.contains(request.index)) {
    return unsupportedResult();
  }
  if (action && isVettedAction(request.name)) {
    AXReader reader(ax, desk.services.processInfo);
    MenuPolicy policy(reader, registry, requestId, request.reservedChords, std::nullopt);
    Value verdict = policy.activationResult(policy.refusedMenu(element));
    if (verdict != okResult()) return verdict;
  }
  if (registry.isCancelled(requestId)) return cancelledResult();

  if (action) return sent(ax.performAction(element, request.name));
  if (!attribute) return failed(kUnknownElementRoute);
  if (request.string) {
    auto value = settableValue(ax, element, request.name, *request.string);
    if (!value) return failed(kNotANumber);
    if (registry.isCancelled(requestId)) return cancelledResult();
    if (request.name == "AXValue") {
      return writeValue(desk, element, request.name, *value, requestId,
                        observation->offSpaceSafariAddressFields.contains(request.index));
    }
    return sent(ax.setAttributeValue(element, request.name, *value));
  }
  if (request.boolValue) return sent(ax.setAttributeValue(element, request.name, CFValue(*request.boolValue)));
  return failed(kAttributeNeedsValue);
}

}  // namespace deskpilot
