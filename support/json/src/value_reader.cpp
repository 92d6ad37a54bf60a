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
  Reader& reader = tr.reader();
  const auto next = reader.parse_whitespace();
  if (next == std::optional<unsigned char>('[')) {
    if (auto opened = reader.begin_array("any valid JSON value"); !opened) {
      return std::unexpected(std::move(opened.error()));
    }
    Array items;
    auto body = [&]() -> ReadResult<void> {
      bool first = true;
      for (std::size_t index = 0;; ++index) {
        auto more = reader.next_element(first);
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return {};
        auto element = tr.nested(PathSegment::of_index(index), [&]() -> ReadResult<void> {
          auto item = read_any_value(tr);
          if (!item) return std::unexpected(std::move(item.error()));
          items.push_back(std::move(*item));
          return {};
        });
        if (!element) return element;
      }
    }();
    if (auto closed = reader.finish_compound(Reader::Compound::Array, std::move(body)); !closed) {
      return std::unexpected(std::move(closed.error()));
    }
    return Value(std::move(items));
  }
  if (next == std::optional<unsigned char>('{')) {
    if (auto opened = reader.begin_object("any valid JSON value"); !opened) {
      return std::unexpected(std::move(opened.error()));
    }
    Object members;
    auto body = [&]() -> ReadResult<void> {
      bool first = true;
      while (true) {
        auto key = reader.next_key(first);
        if (!key) {
          tr.record_with(PathSegment::unknown());
          return std::unexpected(std::move(key.error()));
        }
        if (!*key) return {};
        std::string name = std::move(**key);
        auto member = tr.nested(PathSegment::of_key(name), [&]() -> ReadResult<void> {
          if (auto colon = reader.parse_object_colon(); !colon) return colon;
          auto item = read_any_value(tr);
          if (!item) return std::unexpected(std::move(item.error()));
          // A repeated key keeps its first place and takes the last value.
          members.insert_or_assign(name, std::move(*item));
          return {};
        });
        if (!member) return member;
      }
    }();
    if (auto closed = reader.finish_compound(Reader::Compound::Object, std::move(body)); !closed) {
      return std::unexpected(std::move(closed.error()));
    }
    return Value(std::move(members));
  }
  return reader.read_value();
}

}  // namespace support::json
