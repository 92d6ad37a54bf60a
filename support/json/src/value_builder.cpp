#include "support/json/value_builder.hpp"

#include <utility>

namespace support::json {

void ValueBuilder::put(Value value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return;
  }
  Value& container = open_.back().container;
  if (container.is_object()) {
    container.as_object().insert_or_assign(std::move(key_), std::move(value));
  } else {
    container.as_array().push_back(std::move(value));
  }
}

// An open container is kept apart until it closes, then moved into the one
// around it: a pointer into its parent would not survive the parent growing.
void ValueBuilder::open(Value container) { open_.push_back(Open{std::move(key_), std::move(container)}); }

void ValueBuilder::close() {
  Open done = std::move(open_.back());
  open_.pop_back();
  key_ = std::move(done.key);
  put(std::move(done.container));
}

}  // namespace support::json
