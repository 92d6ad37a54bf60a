#include "support/json/value_reader.hpp"

#include <limits>

#include "support/json/messages.hpp"

namespace support::json {

namespace {

// An integer of the range [minimum, maximum]: a number with a fraction or an
// exponent (or too large for 64 bits) is of the wrong type, an integer out of
// range a wrong value; both are placed at the end of the number.
ReadResult<std::uint64_t> read_unsigned(TrackedReader& tr, std::uint64_t minimum, std::uint64_t maximum,
                                        std::string_view expected) {
  Reader& reader = tr.reader();
  auto number = reader.read_number(expected);
  if (!number) return std::unexpected(std::move(number.error()));
  switch (number->kind) {
    case Number::Kind::F64:
      return std::unexpected(reader.fix_position(invalid_type(unexpected_float(number->f), expected)));
    case Number::Kind::I64:
      return std::unexpected(reader.fix_position(invalid_value(unexpected_integer(number->i), expected)));
    case Number::Kind::U64:
      if (number->u < minimum || number->u > maximum) {
        return std::unexpected(reader.fix_position(invalid_value(unexpected_integer(number->u), expected)));
      }
      return number->u;
  }
  return std::unexpected(reader.fix_position(invalid_type(unexpected_number(*number), expected)));
}

}  // namespace

ReadResult<std::string> read_string_value(TrackedReader& tr) { return tr.reader().read_string("a string"); }

ReadResult<bool> read_bool_value(TrackedReader& tr) { return tr.reader().read_bool("a boolean"); }

ReadResult<std::uint32_t> read_u32_value(TrackedReader& tr) {
  auto value = read_unsigned(tr, 0, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!value) return std::unexpected(std::move(value.error()));
  return static_cast<std::uint32_t>(*value);
}

ReadResult<std::uint64_t> read_u64_value(TrackedReader& tr) {
  return read_unsigned(tr, 0, std::numeric_limits<std::uint64_t>::max(), "u64");
}

ReadResult<NonZeroU16> read_nonzero_u16_value(TrackedReader& tr) {
  auto value = read_unsigned(tr, 1, 0xFFFF, "a nonzero u16");
  if (!value) return std::unexpected(std::move(value.error()));
  return *NonZeroU16::from(*value);
}

// Arrays and objects are walked here rather than by Reader::read_value so that
// a failure deep inside (the nesting limit, above all) names its own place.
ReadResult<Value> read_any_value(TrackedReader& tr) {
  static constexpr std::string_view kExpected = "any valid JSON value";
  Reader& reader = tr.reader();
  const auto next = reader.parse_whitespace();
  if (next == std::optional<unsigned char>('[')) {
    Array items;
    auto walked = for_each_element(tr, {.expected = kExpected}, [&](std::size_t) -> ReadResult<void> {
      auto item = read_any_value(tr);
      if (!item) return std::unexpected(std::move(item.error()));
      items.push_back(std::move(*item));
      return {};
    });
    if (!walked) return std::unexpected(std::move(walked.error()));
    return Value(std::move(items));
  }
  if (next == std::optional<unsigned char>('{')) {
    Object members;
    auto walked = for_each_member(tr, {.expected = kExpected}, [&](Member<TrackedReader>& member) {
      std::string key = member.key();  // the member's own moves into the path
      return member.read_value([&]() -> ReadResult<void> {
        auto item = read_any_value(tr);
        if (!item) return std::unexpected(std::move(item.error()));
        // A repeated key keeps its first place and takes the last value.
        members.insert_or_assign(std::move(key), std::move(*item));
        return {};
      });
    });
    if (!walked) return std::unexpected(std::move(walked.error()));
    return Value(std::move(members));
  }
  return reader.read_value();
}

}  // namespace support::json
