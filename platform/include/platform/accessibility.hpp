#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ax_error.hpp"
#include "platform/cf_value.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "support/result.hpp"

namespace platform {

template <class T>
using AXResult = support::Result<T, AXError>;

// The Accessibility API (AXUIElement functions and the trust check). Every
// call that reaches an application answers within the element object's
// messaging time-out (its own when set, else the system-wide one, else the
// system default) or fails with AXError::CannotComplete.
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // AXIsProcessTrusted: never prompts.
  virtual bool isProcessTrusted() = 0;

  // AXUIElementCreateSystemWide / AXUIElementCreateApplication: each call
  // gives a new element object.
  virtual Element createSystemWide() = 0;
  virtual Element createApplication(pid_t pid) = 0;

  // AXUIElementSetMessagingTimeout; 0 restores the default. Set on the
  // system-wide element it becomes the time-out of every object without one.
  virtual AXResult<void> setMessagingTimeout(const Element& element, float seconds) = 0;

  // AXUIElementGetPid.
  virtual AXResult<pid_t> getPid(const Element& element) = 0;

  // AXUIElementCopyAttributeValue.
  virtual AXResult<CFValue> copyAttributeValue(const Element& element, std::string_view attribute) = 0;

  // AXUIElementCopyMultipleAttributeValues. With options 0 an attribute that
  // fails yields an error value in its place; with kStopOnError (1) the first
  // failure fails the call.
  static constexpr std::uint32_t kCopyMultipleAttributeOptionStopOnError = 1;
  virtual AXResult<std::vector<CFValue>> copyMultipleAttributeValues(const Element& element,
                                                                     std::span<const std::string> attributes,
                                                                     std::uint32_t options) = 0;

  // AXUIElementGetAttributeValueCount.
  virtual AXResult<long> getAttributeValueCount(const Element& element, std::string_view attribute) = 0;

  // AXUIElementCopyAttributeValues: at most `maxValues` values from `index`.
  virtual AXResult<CFValue> copyAttributeValues(const Element& element, std::string_view attribute, long index,
                                                long maxValues) = 0;

  // AXUIElementCopyParameterizedAttributeValue.
  virtual AXResult<CFValue> copyParameterizedAttributeValue(const Element& element, std::string_view attribute,
                                                            const CFValue& parameter) = 0;

  // AXUIElementIsAttributeSettable.
  virtual AXResult<bool> isAttributeSettable(const Element& element, std::string_view attribute) = 0;

  // AXUIElementCopyActionNames.
  virtual AXResult<std::vector<std::string>> copyActionNames(const Element& element) = 0;

  // AXValueCreate of a point (kAXValueTypeCGPoint) and of a size
  // (kAXValueTypeCGSize): the value to write into "AXPosition" or "AXSize".
  // Nothing when the value cannot be made. Local to this process: no element
  // is asked and no messaging time-out applies.
  virtual std::optional<CFValue> createPointValue(Point point) = 0;
  virtual std::optional<CFValue> createSizeValue(Size size) = 0;

  // AXUIElementSetAttributeValue.
  virtual AXResult<void> setAttributeValue(const Element& element, std::string_view attribute,
                                           const CFValue& value) = 0;

  // AXUIElementPerformAction.
  virtual AXResult<void> performAction(const Element& element, std::string_view action) = 0;

  // AXUIElementCopyElementAtPosition, asked of the system-wide element or an
  // application's element: the deepest element at the point. A success may
  // come without an element.
  virtual AXResult<std::optional<Element>> copyElementAtPosition(const Element& element, float x, float y) = 0;
};

}  // namespace platform
