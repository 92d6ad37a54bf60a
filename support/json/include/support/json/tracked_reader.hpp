#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "support/json/path.hpp"
#include "support/json/reader.hpp"

namespace support::json {

// A pull reader together with the path of the value being read. The walks of
// compound_walk.hpp push a segment before they read a member or an element
// and pop it afterwards; a failure is recorded at the path current when it is
// first noticed, and later recordings (by outer readers the failure passes
// through) are ignored, so the innermost place wins.
class TrackedReader {
 public:
  explicit TrackedReader(Reader& reader) : reader_(reader) {}

  Reader& reader() { return reader_; }
  const Path& path() const { return path_; }

  void push(PathSegment segment) { path_.push(std::move(segment)); }
  void pop() { path_.pop(); }

  // Records the current path unless a failure was recorded before.
  void record() {
    if (!recorded_) recorded_ = path_;
  }
  // Records the current path plus one more segment, under the same rule.
  void record_with(PathSegment last) {
    if (recorded_) return;
    recorded_ = path_;
    recorded_->push(std::move(last));
  }
  bool has_recorded() const { return recorded_.has_value(); }
  // The recorded path, or the current one when nothing was recorded.
  Path failure_path() const { return recorded_ ? *recorded_ : path_; }

  // Reads one value one segment further in: pushes the segment, runs `read`,
  // records a failure at that place and pops again.
  template <class Fn>
  ReadResult<void> nested(PathSegment segment, Fn&& read) {
    path_.push(std::move(segment));
    ReadResult<void> result = std::forward<Fn>(read)();
    if (!result) record();
    path_.pop();
    return result;
  }

 private:
  Reader& reader_;
  Path path_;
  std::optional<Path> recorded_;
};

}  // namespace support::json
