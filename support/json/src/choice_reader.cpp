#include "support/json/choice_reader.hpp"

#include <optional>
#include <string>
#include <utility>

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

  if (auto opened = reader.begin_object("a choice"); !opened) return opened;
  auto body = [&]() -> ReadResult<void> {
    bool first = true;
    auto key = reader.next_key(first);
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) return std::unexpected(reader.peek_error(ErrorCode::ExpectedSomeValue));
    const auto chosen = position_of(names, **key);
    if (!chosen) return std::unexpected(reader.fix_position(unknown_variant(**key, names)));
    if (auto colon = reader.parse_object_colon(); !colon) return colon;
    return tr.nested(PathSegment::of_key(std::move(**key)), [&] { return read_value(*chosen); });
  }();
  return reader.finish_choice(std::move(body));
}

}  // namespace support::json
