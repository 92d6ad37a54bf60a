#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A reference to one accessibility element (AXUIElementRef). Copies share one
// element object, as retained references do; two objects that denote the same
// element compare equal through `operator==` (CFEqual) but not through
// `sameObject`. The messaging time-out belongs to the object, so a time-out set
// on one object does not reach another object of the same element.
class Element {
 public:
  Element() = default;

  // A new element object for the element `id` of process `pid`.
  static Element make(std::uint64_t id, pid_t pid) {
    Element e;
    e.object_ = std::make_shared<Object>(id, pid);
    return e;
  }

  explicit operator bool() const { return object_ != nullptr; }
  std::uint64_t id() const { return object_ ? object_->id : 0; }
  pid_t pid() const { return object_ ? object_->pid : 0; }

  // Seconds; 0 means "the default".
  float messagingTimeout() const { return object_ ? object_->timeout.load() : 0.0f; }
  void storeMessagingTimeout(float seconds) const {
    if (object_) object_->timeout.store(seconds);
  }

  bool sameObject(const Element& other) const { return object_ == other.object_; }

  // CFEqual: the same element, whichever object refers to it.
  friend bool operator==(const Element& a, const Element& b) {
    if (!a.object_ || !b.object_) return a.object_ == b.object_;
    return a.object_->id == b.object_->id;
  }

  // CFHash: elements that compare equal hash alike.
  std::size_t hash() const { return object_ ? std::hash<std::uint64_t>{}(object_->id) : 0; }

 private:
  struct Object {
    Object(std::uint64_t i, pid_t p) : id(i), pid(p) {}
    std::uint64_t id;
    pid_t pid;
    std::atomic<float> timeout{0.0f};
  };
  std::shared_ptr<Object> object_;
};

}  // namespace platform

namespace std {
template <>
struct hash<platform::Element> {
  size_t operator()(const platform::Element& element) const noexcept { return element.hash(); }
};
}  // namespace std
