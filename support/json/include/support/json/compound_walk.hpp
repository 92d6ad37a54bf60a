#pragma once

#include <concepts>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/tracked_reader.hpp"

namespace support::json {

// Every reader of an array or object walks it here. A walk opens the value
// (any other value fails as "invalid type" with the walk's expected text),
// hands each element or member to a callable and closes the value. A failure
// inside gets its position only after the closing bracket was looked for,
// as Reader::finish_compound places it. Over a TrackedReader a walk also
// keeps the path: an element is read one position further in, a member's
// value under its key, and a key that cannot be read fails under "?". Over a
// plain Reader there is no path.
//
// The callables are template parameters, not std::function, so that they
// inline into the walk, which then costs what the loop written out did.

template <class R>
concept WalkableReader = std::same_as<R, Reader> || std::same_as<R, TrackedReader>;

namespace detail {

inline Reader& plain_reader(Reader& reader) { return reader; }
inline Reader& plain_reader(TrackedReader& tr) { return tr.reader(); }

template <class R>
inline constexpr bool kKeepsPath = std::same_as<R, TrackedReader>;

// The check at the end of a walk that has none.
struct NothingAtEnd {
  ReadResult<void> operator()(std::size_t /*parts*/) const { return {}; }
};

}  // namespace detail

// --- arrays -------------------------------------------------------------------

struct ArrayWalk {
  // What a value other than an array fails as ("invalid type: ..., expected
  // {expected}").
  std::string_view expected;
  // Elements read at most. A fixed-length form leaves any further element
  // to the closing bracket, which refuses it ("trailing characters", or
  // "trailing comma" when only the bracket follows the comma).
  std::size_t most = std::numeric_limits<std::size_t>::max();
};

// How an element's position enters a TrackedReader's path: pushed while the
// element is read, or only named when it fails. The second spares a push
// for elements read as a single token, which never touch the path; both
// record a failure at the same place.
enum class ElementPath { Pushed, NamedOnFailure };

// Reads the array at the next value: `element(index)` reads each element and
// returns ReadResult<void>. Once the elements end (or `most` were read),
// `at_end(count)` says whether what was read is complete; its failure is
// placed at the closing bracket like any other.
template <ElementPath kPath = ElementPath::Pushed, WalkableReader R, class Element, class AtEnd = detail::NothingAtEnd>
ReadResult<void> for_each_element(R& r, const ArrayWalk& walk, Element&& element, AtEnd&& at_end = {}) {
  Reader& reader = detail::plain_reader(r);
  if (auto opened = reader.begin_array(walk.expected); !opened) return opened;
  auto body = [&]() -> ReadResult<void> {
    bool first = true;
    std::size_t index = 0;
    for (; index < walk.most; ++index) {
      auto more = reader.next_element(first);
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) break;
      if constexpr (!detail::kKeepsPath<R>) {
        if (auto read = element(index); !read) return read;
      } else if constexpr (kPath == ElementPath::NamedOnFailure) {
        if (auto read = element(index); !read) {
          r.record_with(PathSegment::of_index(index));
          return read;
        }
      } else {
        if (auto read = r.nested(PathSegment::of_index(index), [&] { return element(index); }); !read) return read;
      }
    }
    return at_end(index);
  }();
  return reader.finish_compound(Reader::Compound::Array, std::move(body));
}

// --- objects ------------------------------------------------------------------

enum class ObjectForm {
  // Any number of members, each under its key.
  Members,
  // A one-key choice: the key names an alternative and the value is that
  // alternative's. One member at most; failures of the key, its colon
  // included, are the choice's own (no "?", no key in the path); the
  // closing brace must follow the value at once (Reader::finish_choice).
  Choice,
};

struct ObjectWalk {
  // What a value other than an object fails as.
  std::string_view expected;
  ObjectForm form = ObjectForm::Members;
};

// A member callable returns ReadResult<void> to go on, or ReadResult<Walk>
// when it may end the walk early.
enum class Walk {
  Next,
  // Nothing more of the object is read, not even its closing brace, and no
  // check at the end is made: for a quick look that has found what it came
  // for. The reader is left inside the object.
  Stop,
};

// One member of an object walk: its key (escapes decoded), then its value.
template <WalkableReader R>
class Member {
 public:
  Member(R& reader, std::string& key, ObjectForm form) : reader_(reader), key_(key), form_(form) {}

  std::string& key() { return key_; }

  // Reads the colon, then the value with `read` (returning ReadResult<void>)
  // under the member's key. Over a TrackedReader the key moves into the path,
  // so a caller that keeps it copies it first.
  template <class Fn>
  ReadResult<void> read_value(Fn&& read) {
    Reader& reader = detail::plain_reader(reader_);
    if constexpr (!detail::kKeepsPath<R>) {
      if (auto colon = reader.parse_object_colon(); !colon) return colon;
      return std::forward<Fn>(read)();
    } else if (form_ == ObjectForm::Choice) {
      if (auto colon = reader.parse_object_colon(); !colon) return colon;
      return reader_.nested(PathSegment::of_key(std::move(key_)), std::forward<Fn>(read));
    } else {
      return reader_.nested(PathSegment::of_key(std::move(key_)), [&]() -> ReadResult<void> {
        if (auto colon = reader.parse_object_colon(); !colon) return colon;
        return std::forward<Fn>(read)();
      });
    }
  }

  // Refuses the key itself, before its value: the failure is placed under
  // the key.
  std::unexpected<Error> refuse_key(Error error) {
    if constexpr (detail::kKeepsPath<R>) reader_.record_with(PathSegment::of_key(key_));
    return std::unexpected(std::move(error));
  }

 private:
  R& reader_;
  std::string& key_;
  ObjectForm form_;
};

// Reads the object at the next value: `on_member(Member<R>&)` reads each
// member in document order, its value through Member::read_value. Once the
// members end, `at_end(count)` says whether what was read is complete; its
// failure is placed at the closing brace like any other.
template <WalkableReader R, class OnMember, class AtEnd = detail::NothingAtEnd>
ReadResult<void> for_each_member(R& r, const ObjectWalk& walk, OnMember&& on_member, AtEnd&& at_end = {}) {
  using Outcome = std::invoke_result_t<OnMember&, Member<R>&>;
  static_assert(std::is_same_v<Outcome, ReadResult<void>> || std::is_same_v<Outcome, ReadResult<Walk>>);
  Reader& reader = detail::plain_reader(r);
  if (auto opened = reader.begin_object(walk.expected); !opened) return opened;
  const bool choice = walk.form == ObjectForm::Choice;
  const std::size_t most = choice ? 1 : std::numeric_limits<std::size_t>::max();
  bool stopped = false;
  auto body = [&]() -> ReadResult<void> {
    bool first = true;
    std::size_t count = 0;
    for (; count < most; ++count) {
      auto key = reader.next_key(first);
      if (!key) {
        if constexpr (detail::kKeepsPath<R>) {
          if (!choice) r.record_with(PathSegment::unknown());
        }
        return std::unexpected(std::move(key.error()));
      }
      if (!*key) break;
      Member<R> member(r, **key, walk.form);
      Outcome read = on_member(member);
      if (!read) return std::unexpected(std::move(read.error()));
      if constexpr (std::is_same_v<Outcome, ReadResult<Walk>>) {
        if (*read == Walk::Stop) {
          stopped = true;
          return {};
        }
      }
    }
    return at_end(count);
  }();
  if (stopped) return {};
  if (choice) return reader.finish_choice(std::move(body));
  return reader.finish_compound(Reader::Compound::Object, std::move(body));
}

}  // namespace support::json
