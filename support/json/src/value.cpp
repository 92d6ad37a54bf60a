#include "support/json/value.hpp"

namespace support::json {

Object::Object() = default;
Object::Object(std::initializer_list<Member> members) {
  for (const auto& m : members) insert_or_assign(m.first, m.second);
}
Object::Object(const Object& other) : members_(other.members_) { rebuild_index(); }
Object::Object(Object&& other) noexcept = default;
Object& Object::operator=(const Object& other) {
  if (this != &other) {
    members_ = other.members_;
    rebuild_index();
  }
  return *this;
}
Object& Object::operator=(Object&& other) noexcept = default;
Object::~Object() = default;

void Object::rebuild_index() {
  if (members_.size() < kIndexThreshold) {
    index_.reset();
    return;
  }
  index_ = std::make_unique<std::unordered_map<std::string, std::size_t>>();
  for (std::size_t i = 0; i < members_.size(); ++i) index_->emplace(members_[i].first, i);
}

std::size_t Object::index_of(std::string_view key) const {
  if (index_) {
    auto it = index_->find(std::string(key));
    return it == index_->end() ? kNotFound : it->second;
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    // Length and first byte tell most keys apart before a full compare.
    const std::string& name = members_[i].first;
    if (name.size() == key.size() && (key.empty() || name[0] == key[0]) && name == key) return i;
  }
  return kNotFound;
}

const Value* Object::find(std::string_view key) const {
  const auto i = index_of(key);
  return i == kNotFound ? nullptr : &members_[i].second;
}

Value* Object::find(std::string_view key) {
  const auto i = index_of(key);
  return i == kNotFound ? nullptr : &members_[i].second;
}

Value& Object::insert_or_assign(std::string key, Value value) {
  const auto i = index_of(key);
  if (i != kNotFound) {
    members_[i].second = std::move(value);
    return members_[i].second;
  }
  members_.emplace_back(std::move(key), std::move(value));
  index_last();
  return members_.back().second;
}

void Object::index_appended() {
  if (index_) {
    index_->emplace(members_.back().first, members_.size() - 1);
  } else if (members_.size() >= kIndexThreshold) {
    rebuild_index();
  }
}

bool Object::erase(std::string_view key) {
  const auto i = index_of(key);
  if (i == kNotFound) return false;
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
  rebuild_index();
  return true;
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  return as_object().find(key);
}

}  // namespace support::json
