#include "support/json/member_probe.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>

#include "support/json/compound_walk.hpp"
#include "support/json/messages.hpp"

namespace support::json {

namespace {

// Loading probes one text several times (version, phase, containment), each
// probe skipping the same members of the root object. The first probe notes
// where each skipped value ends; the next ones of the same text (compared byte
// for byte) move straight there. Only values that were skipped without error
// are noted, so every failure is still found and placed by the reader. A
// value skipped under one nesting limit skips as well under any looser one;
// a probe with a stricter limit skips it again, so that it fails where it
// must. The notes, and a copy of the text, stay with the thread until it
// probes another text.
class SkipMemo {
 public:
  // Prepares for probing `text`, keeping the notes when it is the last text.
  void start(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    ends_.clear();
  }
  // Every probe skips members of the root object, so the probe's limit
  // alone says how deep a skipped value may nest.
  ReadResult<void> skip_value(Reader& reader, int depth_limit) {
    const std::size_t start = reader.offset();
    if (auto known = ends_.find(start); known != ends_.end() && known->second.depth_limit <= depth_limit) {
      reader.resume_at(known->second.end);
      return {};
    }
    auto skipped = reader.skip_value();
    if (skipped) ends_.insert_or_assign(start, Skipped{reader.offset(), depth_limit});
    return skipped;
  }

 private:
  struct Skipped {
    std::size_t end;
    int depth_limit;  // the strictest limit it was skipped under
  };
  std::string text_;
  std::unordered_map<std::size_t, Skipped> ends_;
};

thread_local SkipMemo skip_memo;

ReadResult<void> probe_object(Reader& reader, const MemberProbe& probe, std::string_view expected,
                              std::optional<std::string>& found) {
  return for_each_member(
      reader, {.expected = expected},
      [&](Member<Reader>& member) -> ReadResult<void> {
        if (member.key() != probe.key) {
          return member.read_value([&] { return skip_memo.skip_value(reader, probe.depth_limit); });
        }
        if (found) return std::unexpected(duplicate_field(probe.key));
        return member.read_value([&]() -> ReadResult<void> {
          auto value = reader.read_string("a string");
          if (!value) return std::unexpected(std::move(value.error()));
          found = std::move(*value);
          return {};
        });
      },
      [&](std::size_t) -> ReadResult<void> {
        if (probe.required && !found) return std::unexpected(missing_field(probe.key));
        return {};
      });
}

ReadResult<void> probe_array(Reader& reader, const MemberProbe& probe, std::string_view expected,
                             std::optional<std::string>& found) {
  return for_each_element(
      reader, {.expected = expected, .most = 1},
      [&](std::size_t) -> ReadResult<void> {
        auto value = reader.read_string("a string");
        if (!value) return std::unexpected(std::move(value.error()));
        found = std::move(*value);
        return {};
      },
      [&](std::size_t count) -> ReadResult<void> {
        if (count == 0 && probe.required) {
          return std::unexpected(invalid_length(0, std::string(expected) + " with 1 element"));
        }
        return {};
      });
}

}  // namespace

ReadResult<std::optional<std::string>> probe_string_member(std::string_view text, const MemberProbe& probe) {
  skip_memo.start(text);
  Reader reader(text, probe.depth_limit);
  const std::string expected = "struct " + std::string(probe.record_name);
  std::optional<std::string> found;
  auto read = reader.parse_whitespace() == std::optional<unsigned char>('[')
                  ? probe_array(reader, probe, expected, found)
                  : probe_object(reader, probe, expected, found);
  if (!read) return std::unexpected(std::move(read.error()));
  if (auto end = reader.end(); !end) return std::unexpected(std::move(end.error()));
  return found;
}

std::optional<std::string> peek_string_member(std::string_view text, std::string_view key) {
  // The members may nest as deep as the reader lets a whole text nest; the
  // walk counts the root object as one level, so the reader gets one more.
  Reader reader(text, Reader::kDepthLimit + 1);
  std::optional<std::string> found;
  // Any failure on the way means nothing was found.
  auto looked = for_each_member(reader, {.expected = "a map"}, [&](Member<Reader>& member) -> ReadResult<Walk> {
    if (member.key() != key) {
      if (auto skipped = member.read_value([&] { return reader.skip_value(); }); !skipped) {
        return std::unexpected(std::move(skipped.error()));
      }
      return Walk::Next;
    }
    auto read = member.read_value([&]() -> ReadResult<void> {
      auto value = reader.read_string("a string");
      if (!value) return std::unexpected(std::move(value.error()));
      found = std::move(*value);
      return {};
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return Walk::Stop;
  });
  if (!looked) return std::nullopt;
  return found;
}

}  // namespace support::json
