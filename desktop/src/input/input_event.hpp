#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json/value.hpp"

namespace deskpilot {

// One synthetic input action of the agent: a key press or release, a piece
// of text, a mouse action or a scroll, optionally aimed at one process and
// one of its windows. Only "type" is required; an integer must be whole and
// within its field's range, or the whole record fails.
struct InputEvent {
  std::string type;                   // "key", "text", "mouse" or "scroll"; others build nothing
  std::optional<std::string> event;   // mouse phase: "down", "up", "moved" or "dragged"
  std::optional<std::string> button;  // "right" or "middle"; anything else is the left button
  std::optional<double> x;
  std::optional<double> y;
  std::optional<std::int64_t> clickState;
  std::optional<std::vector<std::string>> flags;  // "shift", "control", "alt", "meta"
  std::optional<std::uint16_t> keyCode;
  std::optional<bool> down;
  std::optional<bool> modifier;  // a modifier change (flags-changed event)
  std::optional<std::int32_t> dx;
  std::optional<std::int32_t> dy;
  std::optional<std::string> text;
  std::optional<pid_t> pid;  // absent: the whole system
  std::optional<double> processStartedAt;
  std::optional<std::uint32_t> windowNumber;
  std::optional<bool> windowOnly;
  std::optional<std::uint32_t> menuBarPlaceholder;
  std::optional<std::uint8_t> agent;  // 1 to 255; 0 and absence build no event

  static std::optional<InputEvent> fromJson(const support::json::Value& value);

  // A mouse or scroll event.
  bool isPointer() const;
  // A key release, or a mouse "up".
  bool isRelease() const;
};

}  // namespace deskpilot
