#pragma once

#include <cstdint>

namespace platform {

// Accessibility error codes, with the numbers the system uses, so that product
// code compares against the values it would see on a Mac.
enum class AXError : std::int32_t {
  Success = 0,
  Failure = -25200,
  IllegalArgument = -25201,
  InvalidUIElement = -25202,
  InvalidUIElementObserver = -25203,
  CannotComplete = -25204,
  AttributeUnsupported = -25205,
  ActionUnsupported = -25206,
  NotificationUnsupported = -25207,
  NotImplemented = -25208,
  NotificationAlreadyRegistered = -25209,
  NotificationNotRegistered = -25210,
  APIDisabled = -25211,
  NoValue = -25212,
  ParameterizedAttributeUnsupported = -25213,
  NotEnoughPrecision = -25214,
};

constexpr std::int32_t code(AXError e) { return static_cast<std::int32_t>(e); }

}  // namespace platform
