#include "support/json/record_reader.hpp"

#include <cstdint>
#include <vector>

#include "support/json/messages.hpp"

namespace support::json {

RecordShape::RecordShape(std::string_view name_, std::span<const FieldShape> fields_)
    : name(name_), fields(fields_), expected("struct " + std::string(name_)) {
  expected_length = expected + " with " + std::to_string(fields.size()) +
                    (fields.size() == 1 ? " element" : " elements");
  for (const auto& f : fields) {
    if (!f.alias.empty()) keys.push_back(f.alias);
    keys.push_back(f.key);
  }
}

namespace {

ReadResult<void> read_object_body(TrackedReader& tr, const RecordShape& shape, void* record) {
  Reader& reader = tr.reader();
  // Which fields were filled: in one word for the records there are, in a
  // list beyond that.
  std::uint64_t filled_word = 0;
  std::vector<bool> filled_list(shape.fields.size() > 64 ? shape.fields.size() : 0, false);
  const auto filled = [&](std::size_t i) {
    return shape.fields.size() > 64 ? static_cast<bool>(filled_list[i]) : ((filled_word >> i) & 1) != 0;
  };
  const auto fill = [&](std::size_t i) {
    if (shape.fields.size() > 64) {
      filled_list[i] = true;
    } else {
      filled_word |= std::uint64_t{1} << i;
    }
  };
  bool first = true;
  while (true) {
    auto key = reader.next_key(first);
    if (!key) {
      tr.record_with(PathSegment::unknown());
      return std::unexpected(std::move(key.error()));
    }
    if (!*key) break;
    std::string& name = **key;

    std::size_t index = 0;
    while (index < shape.fields.size() && shape.fields[index].key != name &&
           (shape.fields[index].alias.empty() || shape.fields[index].alias != name)) {
      ++index;
    }
    if (index == shape.fields.size()) {
      tr.record_with(PathSegment::of_key(name));
      return std::unexpected(unknown_field(name, shape.keys));
    }
    const FieldShape& field = shape.fields[index];
    // A repeat is refused before its value is looked at.
    if (filled(index)) return std::unexpected(duplicate_field(field.key));
    fill(index);

    auto member = tr.nested(PathSegment::of_key(std::move(name)), [&]() -> ReadResult<void> {
      if (auto colon = reader.parse_object_colon(); !colon) return colon;
      return field.read(tr, record);
    });
    if (!member) return member;
  }
  for (std::size_t i = 0; i < shape.fields.size(); ++i) {
    if (shape.fields[i].required && !filled(i)) return std::unexpected(missing_field(shape.fields[i].key));
  }
  return {};
}

ReadResult<void> read_array_body(TrackedReader& tr, const RecordShape& shape, void* record) {
  Reader& reader = tr.reader();
  bool first = true;
  for (std::size_t i = 0; i < shape.fields.size(); ++i) {
    const FieldShape& field = shape.fields[i];
    // Once the array has ended, every further question is answered "ended".
    auto more = reader.next_element(first);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) {
      if (field.required) return std::unexpected(invalid_length(i, shape.expected_length));
      continue;
    }
    auto element = tr.nested(PathSegment::of_index(i), [&] { return field.read(tr, record); });
    if (!element) return element;
  }
  return {};
}

}  // namespace

ReadResult<void> read_record(TrackedReader& tr, const RecordShape& shape, void* record) {
  Reader& reader = tr.reader();
  auto kind = reader.begin_compound(shape.expected);
  if (!kind) return std::unexpected(std::move(kind.error()));
  auto body = *kind == Reader::Compound::Object ? read_object_body(tr, shape, record)
                                                : read_array_body(tr, shape, record);
  return reader.finish_compound(*kind, std::move(body));
}

}  // namespace support::json
