#include "event_objects.hpp"

// The calls on events and event sources. A null reference reads as empty and
// ignores writes.
namespace platform {

std::int64_t EventSource::getSourceStateID() const { return object_ ? object_->sourceStateID : 0; }

std::int64_t EventSource::getUserData() const { return object_ ? object_->userData.load() : 0; }

void EventSource::setUserData(std::int64_t userData) const {
  if (object_) object_->userData.store(userData);
}

CGEventSourceKeyboardType EventSource::getKeyboardType() const { return object_ ? object_->keyboardType.load() : 0; }

void EventSource::setKeyboardType(CGEventSourceKeyboardType type) const {
  if (object_) object_->keyboardType.store(type);
}

CGEventType Event::getType() const { return object_ ? object_->record.type : CGEventType::Null; }

void Event::setType(CGEventType type) const {
  if (object_) object_->record.type = type;
}

CGEventFlags Event::getFlags() const { return object_ ? object_->record.flags : 0; }

void Event::setFlags(CGEventFlags flags) const {
  if (object_) object_->record.flags = flags;
}

Point Event::getLocation() const { return object_ ? object_->record.location : Point{}; }

void Event::setLocation(Point location) const {
  if (object_) object_->record.location = location;
}

CGEventTimestamp Event::getTimestamp() const { return object_ ? object_->record.timestamp : 0; }

std::int64_t Event::getIntegerValueField(CGEventField field) const {
  return object_ ? object_->record.field(field) : 0;
}

void Event::setIntegerValueField(CGEventField field, std::int64_t value) const {
  if (object_) object_->record.fields[field] = value;
}

void Event::keyboardSetUnicodeString(std::u16string_view text) const {
  if (object_) object_->record.unicodeString = std::u16string(text);
}

std::u16string Event::keyboardGetUnicodeString() const { return object_ ? object_->record.unicodeString : u""; }

namespace sim {

std::int64_t EventRecord::field(CGEventField f) const {
  auto it = fields.find(f);
  return it == fields.end() ? 0 : it->second;
}

}  // namespace sim

}  // namespace platform
