#include "support/json/record_reader.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "support/json/compound_walk.hpp"
#include "support/json/messages.hpp"

namespace support::json {

RecordShape::RecordShape(std::string_view name_, std::span<const FieldShape> fields_)
    : name(name_), fields(fields_), expected("struct " + std::string(name_)) {
  expected_length =
      expected + " with " + std::to_string(fields.size()) + (fields.size() == 1 ? " element" : " elements");
  for (const auto& f : fields) {
    if (!f.alias.empty()) keys.push_back(f.alias);
    keys.push_back(f.key);
  }
}

namespace {

ReadResult<void> read_object_form(TrackedReader& tr, const RecordShape& shape, void* record) {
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
  return for_each_member(
      tr, {.expected = shape.expected},
      [&](Member<TrackedReader>& member) -> ReadResult<void> {
        const std::string& name = member.key();
        std::size_t index = 0;
        while (index < shape.fields.size() && shape.fields[index].key != name &&
               (shape.fields[index].alias.empty() || shape.fields[index].alias != name)) {
          ++index;
        }
        if (index == shape.fields.size()) return member.refuse_key(unknown_field(name, shape.keys));
        const FieldShape& field = shape.fields[index];
        // A repeat is refused before its value is looked at.
        if (filled(index)) return std::unexpected(duplicate_field(field.key));
        fill(index);
        return member.read_value([&] { return field.read(tr, record); });
      },
      [&](std::size_t) -> ReadResult<void> {
        for (std::size_t i = 0; i < shape.fields.size(); ++i) {
          if (shape.fields[i].required && !filled(i)) return std::unexpected(missing_field(shape.fields[i].key));
        }
        return {};
      });
}

ReadResult<void> read_array_form(TrackedReader& tr, const RecordShape& shape, void* record) {
  return for_each_element(
      tr, {.expected = shape.expected, .most = shape.fields.size()},
      [&](std::size_t i) { return shape.fields[i].read(tr, record); },
      [&](std::size_t count) -> ReadResult<void> {
        // The fields after the array's end are absent, which a required one
        // may not be.
        for (std::size_t i = count; i < shape.fields.size(); ++i) {
          if (shape.fields[i].required) return std::unexpected(invalid_length(i, shape.expected_length));
        }
        return {};
      });
}

}  // namespace

ReadResult<void> read_record(TrackedReader& tr, const RecordShape& shape, void* record) {
  if (tr.reader().parse_whitespace() == std::optional<unsigned char>('[')) return read_array_form(tr, shape, record);
  return read_object_form(tr, shape, record);
}

}  // namespace support::json
