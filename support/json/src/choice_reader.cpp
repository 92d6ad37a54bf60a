#include "support/json/choice_reader.hpp"

#include <optional>
#include <string>
#include <utility>

#include "support/json/compound_walk.hpp"
#include "support/json/messages.hpp"
#include "support/json/path.hpp"

namespace support::json {
namespace {

std::optional<std::size_t> position_of(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

ReadResult<void> read_bare_name(TrackedReader& tr, std::span<const std::string_view> names) {
  Reader& reader = tr.reader();
  auto name = reader.read_string("a string");
  if (!name) return std::unexpected(std::move(name.error()));
  if (!position_of(names, *name)) return std::unexpected(reader.fix_position(unknown_variant(*name, names)));
  tr.record_with(PathSegment::of_key(std::move(*name)));
  return std::unexpected(invalid_type("unit variant", "newtype variant"));
}

}  // namespace

ReadResult<void> read_choice(TrackedReader& tr, std::span<const std::string_view> names,
                             const std::function<ReadResult<void>(std::size_t)>& read_value) {
  Reader& reader = tr.reader();
  const auto next = reader.parse_whitespace();
  if (!next) return std::unexpected(reader.peek_error(ErrorCode::EofWhileParsingValue));
  if (*next == '"') return read_bare_name(tr, names);
  if (*next != '{') return std::unexpected(reader.peek_error(ErrorCode::ExpectedSomeValue));

  return for_each_member(
      tr, {.expected = "a choice", .form = ObjectForm::Choice},
      [&](Member<TrackedReader>& member) -> ReadResult<void> {
        const auto chosen = position_of(names, member.key());
        if (!chosen) return std::unexpected(reader.fix_position(unknown_variant(member.key(), names)));
        return member.read_value([&] { return read_value(*chosen); });
      },
      [&](std::size_t count) -> ReadResult<void> {
        if (count == 0) return std::unexpected(reader.peek_error(ErrorCode::ExpectedSomeValue));
        return {};
      });
}

}  // namespace support::json
