#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/json/messages.hpp"
#include "support/json/value_reader.hpp"

namespace support::json {

// A string enum is declared by a function found through argument-dependent
// lookup beside the enum:
//
//   constexpr auto enum_table(std::type_identity<NetworkAction>) {
//     return support::json::string_enum<NetworkAction>(
//         "NetworkAction", {{"allow", NetworkAction::Allow}, {"deny", NetworkAction::Deny}});
//   }
//
// Spellings are listed in declared order, an alternate spelling right after
// its main one; the unknown-spelling message lists them in that order.

template <class E>
struct Spelling {
  std::string_view text;
  E value;
};

// A string enum proper expects "a valid {name} string" and its unknown-spelling
// failure is placed at the end of the string. A marker (a one-value string
// that only confirms what the record is) reads a plain string first and checks
// it afterwards, so it expects "a string" and its failure is placed where the
// enclosing record or list gives it a place.
enum class EnumStyle { Enum, Marker };

template <class E, std::size_t N>
struct EnumTable {
  std::string_view name;
  EnumStyle style;
  std::array<Spelling<E>, N> spellings;
};

template <class E, std::size_t N>
constexpr EnumTable<E, N> string_enum(std::string_view name, const Spelling<E> (&spellings)[N]) {
  EnumTable<E, N> table{name, EnumStyle::Enum, {}};
  for (std::size_t i = 0; i < N; ++i) table.spellings[i] = spellings[i];
  return table;
}

template <class E>
constexpr EnumTable<E, 1> string_marker(E value, std::string_view spelling) {
  return EnumTable<E, 1>{spelling, EnumStyle::Marker, {Spelling<E>{spelling, value}}};
}

template <class E>
concept HasEnumTable = requires { enum_table(std::type_identity<E>{}); };

// The texts of the failure messages, built once per enum.
struct EnumTexts {
  std::string expected;
  std::vector<std::string_view> spellings;
};

template <class E>
  requires HasEnumTable<E>
struct ValueReader<E> {
  static constexpr auto table = enum_table(std::type_identity<E>{});

  static const EnumTexts& texts() {
    static const EnumTexts texts = [] {
      EnumTexts t;
      t.expected =
          table.style == EnumStyle::Marker ? std::string("a string") : "a valid " + std::string(table.name) + " string";
      for (const auto& s : table.spellings) t.spellings.push_back(s.text);
      return t;
    }();
    return texts;
  }

  static ReadResult<E> read(TrackedReader& tr) {
    Reader& reader = tr.reader();
    auto text = reader.read_string(texts().expected);
    if (!text) return std::unexpected(std::move(text.error()));
    for (const auto& s : table.spellings) {
      if (s.text == *text) return s.value;
    }
    Error failure = unknown_variant(*text, texts().spellings);
    if (table.style == EnumStyle::Enum) failure = reader.fix_position(std::move(failure));
    return std::unexpected(std::move(failure));
  }
};

}  // namespace support::json
