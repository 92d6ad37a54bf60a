#include "support/json/member_probe.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>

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

ReadResult<void> probe_object(Reader& reader, const MemberProbe& probe, std::optional<std::string>& found) {
  bool first = true;
  while (true) {
    auto key = reader.next_key(first);
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    if (**key != probe.key) {
      if (auto colon = reader.parse_object_colon(); !colon) return colon;
      if (auto skipped = skip_memo.skip_value(reader, probe.depth_limit); !skipped) return skipped;
      continue;
    }
    if (found) return std::unexpected(duplicate_field(probe.key));
    if (auto colon = reader.parse_object_colon(); !colon) return colon;
    auto value = reader.read_string("a string");
    if (!value) return std::unexpected(std::move(value.error()));
    found = std::move(*value);
  }
  if (probe.required && !found) return std::unexpected(missing_field(probe.key));
  return {};
}

ReadResult<void> probe_array(Reader& reader, const MemberProbe& probe, std::optional<std::string>& found) {
  bool first = true;
  auto more = reader.next_element(first);
  if (!more) return std::unexpected(std::move(more.error()));
  if (!*more) {
    if (probe.required) {
      return std::unexpected(invalid_length(0, "struct " + std::string(probe.record_name) + " with 1 element"));
    }
    return {};
  }
  auto value = reader.read_string("a string");
  if (!value) return std::unexpected(std::move(value.error()));
  found = std::move(*value);
  return {};
}

}  // namespace

ReadResult<std::optional<std::string>> probe_string_member(std::string_view text, const MemberProbe& probe) {
  skip_memo.start(text);
  Reader reader(text, probe.depth_limit);
  auto kind = reader.begin_compound("struct " + std::string(probe.record_name));
  if (!kind) return std::unexpected(std::move(kind.error()));
  std::optional<std::string> found;
  auto body = *kind == Reader::Compound::Object ? probe_object(reader, probe, found)
                                                : probe_array(reader, probe, found);
  if (auto closed = reader.finish_compound(*kind, std::move(body)); !closed) {
    return std::unexpected(std::move(closed.error()));
  }
  if (auto end = reader.end(); !end) return std::unexpected(std::move(end.error()));
  return found;
}

std::optional<std::string> peek_string_member(std::string_view text, std::string_view key) {
  Reader reader(text);
  if (reader.parse_whitespace() != std::optional<unsigned char>('{')) return std::nullopt;
  reader.eat_char();
  bool first = true;
  while (true) {
    auto name = reader.next_key(first);
    if (!name || !*name || !reader.parse_object_colon()) return std::nullopt;
    if (**name == key) {
      auto value = reader.read_string("a string");
      if (!value) return std::nullopt;
      return std::move(*value);
    }
    if (!reader.skip_value()) return std::nullopt;
  }
}

}  // namespace support::json
