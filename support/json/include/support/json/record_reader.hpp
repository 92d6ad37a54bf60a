#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/json/value_reader.hpp"

namespace support::json {

// A record is a plain struct plus a table, found through argument-dependent
// lookup beside the struct:
//
//   constexpr auto record_table(std::type_identity<Peer>) {
//     using support::json::field;
//     return support::json::record<Peer>("Peer",
//         field<&Peer::cidr>("cidr").required(),
//         field<&Peer::except>("except"));
//   }
//
// Fields are listed in declaration order, which is also their position in the
// array form. Each member is read with ValueReader of its type (or the reader
// given as second template argument). An optional field is a std::optional
// that stays empty when its key is left out, or a plain member whose default
// initialiser is its value when left out.
//
// The reading rules, common to every record:
// - object form: keys in document order, compared byte for byte; an unknown
//   key fails before its value is read, naming every key (aliases just before
//   their main key); a field filled twice (also through its alias) fails at
//   once naming the main key; at the closing brace the first missing required
//   field in declaration order fails;
// - array form: one element per field (aliases take no position); an array
//   that ends before a required field fails with that field's position; one
//   that goes on after the last field fails as the JSON reader finds it;
// - paths: a member's value is read under its key as written, an element
//   under its position; a key that cannot be read fails under "?", an unknown
//   key under itself; the record's own failures under the record's path.

struct FieldShape {
  std::string_view key;
  std::string_view alias;  // empty when the field has none
  bool required = false;
  ReadResult<void> (*read)(TrackedReader&, void* record) = nullptr;
};

template <class R>
struct Field {
  FieldShape shape;

  constexpr Field required() const {
    Field f = *this;
    f.shape.required = true;
    return f;
  }
  // A second spelling of the key that fills the same field.
  constexpr Field alias(std::string_view spelling) const {
    Field f = *this;
    f.shape.alias = spelling;
    return f;
  }
};

namespace detail {

template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
  using Type = T;
};

template <auto Member, class Reader>
ReadResult<void> read_member(TrackedReader& tr, void* record) {
  using Traits = MemberTraits<decltype(Member)>;
  auto value = Reader::read(tr);
  if (!value) return std::unexpected(std::move(value.error()));
  static_cast<typename Traits::Class*>(record)->*Member = std::move(*value);
  return {};
}

}  // namespace detail

template <auto Member, class Reader = ValueReader<typename detail::MemberTraits<decltype(Member)>::Type>>
constexpr Field<typename detail::MemberTraits<decltype(Member)>::Class> field(std::string_view key) {
  return {FieldShape{key, {}, false, &detail::read_member<Member, Reader>}};
}

template <class R, std::size_t N>
struct RecordTable {
  std::string_view name;
  std::array<FieldShape, N> fields;
};

template <class R, class... Fields>
  requires(std::is_same_v<Fields, Field<R>> && ...)
constexpr RecordTable<R, sizeof...(Fields)> record(std::string_view name, Fields... fields) {
  return {name, {fields.shape...}};
}

// What the generic walk needs of a record, with the texts of its messages:
// "struct {name}", "struct {name} with {N} elements" and the key list.
struct RecordShape {
  std::string_view name;
  std::span<const FieldShape> fields;
  std::string expected;
  std::string expected_length;
  std::vector<std::string_view> keys;

  RecordShape(std::string_view name, std::span<const FieldShape> fields);
};

// Reads one record (object or array form) into `record` by its shape.
ReadResult<void> read_record(TrackedReader& tr, const RecordShape& shape, void* record);

template <class R>
concept HasRecordTable = requires { record_table(std::type_identity<R>{}); };

template <class R>
  requires HasRecordTable<R>
struct ValueReader<R> {
  static constexpr auto table = record_table(std::type_identity<R>{});

  static const RecordShape& shape() {
    static const RecordShape shape(table.name, table.fields);
    return shape;
  }

  static ReadResult<R> read(TrackedReader& tr) {
    R record{};
    if (auto r = read_record(tr, shape(), &record); !r) return std::unexpected(std::move(r.error()));
    return record;
  }
};

}  // namespace support::json
