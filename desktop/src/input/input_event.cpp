#include "input/input_event.hpp"

#include "core/decode.hpp"

namespace deskpilot {

std::optional<InputEvent> InputEvent::fromJson(const support::json::Value& value) {
  InputEvent e;
  decoding::Fields f(value);
  f.required("type", e.type);
  f.optional("event", e.event);
  f.optional("button", e.button);
  f.optional("x", e.x);
  f.optional("y", e.y);
  f.optional("clickState", e.clickState);
  f.optional("flags", e.flags);
  f.optional("keyCode", e.keyCode);
  f.optional("down", e.down);
  f.optional("modifier", e.modifier);
  f.optional("dx", e.dx);
  f.optional("dy", e.dy);
  f.optional("text", e.text);
  f.optional("pid", e.pid);
  f.optional("processStartedAt", e.processStartedAt);
  f.optional("windowNumber", e.windowNumber);
  f.optional("windowOnly", e.windowOnly);
  f.optional("menuBarPlaceholder", e.menuBarPlaceholder);
  f.optional("agent", e.agent);
  if (!f.ok()) return std::nullopt;
  return e;
}

bool InputEvent::isPointer() const { return type == "mouse" || type == "scroll"; }

bool InputEvent::isRelease() const { return (type == "key" && down && !*down) || (type == "mouse" && event == "up"); }

}  // namespace deskpilot
