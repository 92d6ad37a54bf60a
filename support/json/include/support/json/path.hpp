#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/json/error.hpp"

namespace support::json {

// One step from a value to a value inside it: an object member's key (as
// written in the document, escapes decoded), an array position, or "?" for a
// member whose key could not be read.
struct PathSegment {
  enum class Kind { Key, Index, Unknown };
  Kind kind = Kind::Key;
  std::string key;
  std::size_t index = 0;

  static PathSegment of_key(std::string key) { return PathSegment{Kind::Key, std::move(key), 0}; }
  static PathSegment of_index(std::size_t index) { return PathSegment{Kind::Index, {}, index}; }
  static PathSegment unknown() { return PathSegment{Kind::Unknown, {}, 0}; }

  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

// The place of a value in a document, outermost step first.
class Path {
 public:
  Path() = default;
  explicit Path(std::vector<PathSegment> segments) : segments_(std::move(segments)) {}

  const std::vector<PathSegment>& segments() const { return segments_; }
  bool empty() const { return segments_.empty(); }

  void push(PathSegment segment) { segments_.push_back(std::move(segment)); }
  void pop() { segments_.pop_back(); }

  // "." for the document itself; otherwise keys joined by ".", positions as
  // "[i]" without a dot, an unreadable key as "?": "a.b[2].?".
  std::string render() const;

  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<PathSegment> segments_;
};

// A reading failure together with the place of the value that failed.
struct PathError {
  Path path;
  Error error;

  std::string rendered_path() const { return path.render(); }
};

}  // namespace support::json
