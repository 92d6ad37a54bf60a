#include "input/event_building.hpp"

#include "support/text/utf8.hpp"

namespace deskpilot {

using platform::CGEventType;
using platform::CGMouseButton;

namespace {

struct ModifierName {
  const char* name;
  platform::CGEventFlags flag;
};

constexpr ModifierName kModifiers[] = {
    {"shift", platform::kCGEventFlagMaskShift},
    {"control", platform::kCGEventFlagMaskControl},
    {"alt", platform::kCGEventFlagMaskAlternate},
    {"meta", platform::kCGEventFlagMaskCommand},
};

CGMouseButton buttonOf(const std::optional<std::string>& button) {
  if (button == "right") return CGMouseButton::Right;
  if (button == "middle") return CGMouseButton::Center;
  return CGMouseButton::Left;
}

// The mouse event type of a phase and a button.
std::optional<CGEventType> mouseType(const std::optional<std::string>& phase, CGMouseButton button) {
  if (!phase) return std::nullopt;
  if (*phase == "moved") return CGEventType::MouseMoved;
  struct Row {
    const char* phase;
    CGEventType left, right, middle;
  };
  static constexpr Row kRows[] = {
      {"down", CGEventType::LeftMouseDown, CGEventType::RightMouseDown, CGEventType::OtherMouseDown},
      {"up", CGEventType::LeftMouseUp, CGEventType::RightMouseUp, CGEventType::OtherMouseUp},
      {"dragged", CGEventType::LeftMouseDragged, CGEventType::RightMouseDragged, CGEventType::OtherMouseDragged},
  };
  for (const Row& row : kRows) {
    if (*phase != row.phase) continue;
    switch (button) {
      case CGMouseButton::Right:
        return row.right;
      case CGMouseButton::Center:
        return row.middle;
      case CGMouseButton::Left:
        return row.left;
    }
  }
  return std::nullopt;
}

std::optional<platform::Event> keyEvent(platform::Events& events, const InputEvent& record,
                                        const platform::EventSource& source) {
  if (!record.keyCode || !record.down) return std::nullopt;
  auto event = events.createKeyboardEvent(&source, *record.keyCode, *record.down);
  if (!event) return std::nullopt;
  if (record.modifier.value_or(false)) event->setType(CGEventType::FlagsChanged);
  event->setFlags(eventFlags(record.flags));
  return event;
}

std::optional<platform::Event> scrollEvent(platform::Events& events, const InputEvent& record,
                                           const platform::EventSource& source) {
  auto event = events.createScrollWheelEvent(&source, platform::CGScrollEventUnit::Line, 2, record.dy.value_or(0),
                                             record.dx.value_or(0), 0);
  if (!event) return std::nullopt;
  if (record.x && record.y) event->setLocation({*record.x, *record.y});
  event->setFlags(eventFlags(record.flags));
  return event;
}

std::optional<std::vector<platform::Event>> textEvents(platform::Events& events, const InputEvent& record,
                                                       const platform::EventSource& source) {
  // Request texts are repaired to UTF-8 when they are decoded.
  std::u16string units = support::text::utf16_from_utf8(record.text.value_or("")).value_or(u"");
  if (units.empty() || units.size() > kMaxTextUnits) return std::nullopt;
  std::vector<platform::Event> out;
  // Key code 0 carries the text; the record's flags do not apply to text.
  for (bool down : {true, false}) {
    auto event = events.createKeyboardEvent(&source, 0, down);
    if (!event) return std::nullopt;
    event->setFlags(0);
    event->keyboardSetUnicodeString(units);
    out.push_back(std::move(*event));
  }
  return out;
}

}  // namespace

platform::CGEventFlags eventFlags(const std::optional<std::vector<std::string>>& names) {
  platform::CGEventFlags flags = 0;
  if (!names) return flags;
  for (const auto& name : *names) {
    for (const ModifierName& m : kModifiers) {
      if (name == m.name) flags |= m.flag;
    }
  }
  return flags;
}

std::optional<platform::Event> mouseEvent(platform::Events& events, const InputEvent& record,
                                          const platform::EventSource& source) {
  platform::Point location{};
  if (record.x && record.y) {
    location = {*record.x, *record.y};
  } else if (auto current = events.createEvent(nullptr)) {
    // Where the pointer is now.
    location = current->getLocation();
  }
  CGMouseButton button = buttonOf(record.button);
  auto type = mouseType(record.event, button);
  if (!type) return std::nullopt;
  auto event = events.createMouseEvent(&source, *type, location, button);
  if (!event) return std::nullopt;
  if (record.clickState) event->setIntegerValueField(platform::kCGMouseEventClickState, *record.clickState);
  event->setFlags(eventFlags(record.flags));
  return event;
}

std::optional<std::vector<platform::Event>> events(platform::Events& events, AgentInput& agents,
                                                   const InputEvent& record) {
  if (!record.agent || *record.agent == 0) return std::nullopt;
  auto source = agents.source(*record.agent);
  if (!source) return std::nullopt;
  std::optional<platform::Event> one;
  if (record.type == "mouse") {
    one = mouseEvent(events, record, *source);
  } else if (record.type == "key") {
    one = keyEvent(events, record, *source);
  } else if (record.type == "scroll") {
    one = scrollEvent(events, record, *source);
  } else if (record.type == "text") {
    return textEvents(events, record, *source);
  }
  if (!one) return std::nullopt;
  return std::vector<platform::Event>{std::move(*one)};
}

}  // namespace deskpilot
