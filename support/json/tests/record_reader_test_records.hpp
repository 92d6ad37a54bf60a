#pragma once

// Small records that exercise every rule of the table-driven reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/json/checked_reader.hpp"
#include "support/json/document.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/result.hpp"

namespace record_reader_test {

using support::json::field;
using support::json::NonZeroU16;
using support::json::Value;

enum class Action { Allow, Deny };
constexpr auto enum_table(std::type_identity<Action>) {
  return support::json::string_enum<Action>("Action", {{"allow", Action::Allow}, {"deny", Action::Deny}});
}

// "rapid" is a second spelling of Fast.
enum class Mode { Fast, Slow };
constexpr auto enum_table(std::type_identity<Mode>) {
  return support::json::string_enum<Mode>("Mode", {{"fast", Mode::Fast}, {"rapid", Mode::Fast}, {"slow", Mode::Slow}});
}

enum class Stage { Start };
constexpr auto enum_table(std::type_identity<Stage>) { return support::json::string_marker(Stage::Start, "start"); }

// A string checked after it was read.
class Label {
 public:
  Label() = default;
  static support::Result<Label, std::string_view> create(std::string text) {
    if (text.empty()) return std::unexpected(std::string_view("label must not be empty"));
    Label l;
    l.text_ = std::move(text);
    return l;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace record_reader_test

template <>
struct support::json::ValueReader<record_reader_test::Label>
    : support::json::CheckedReader<record_reader_test::Label, std::string> {};

namespace record_reader_test {

struct Single {
  std::string name;
};
constexpr auto record_table(std::type_identity<Single>) {
  return support::json::record<Single>("Single", field<&Single::name>("name").required());
}

// Two required ports and a field with a value of its own when left out.
struct Pair {
  NonZeroU16 first;
  NonZeroU16 second;
  Mode mode = Mode::Fast;
};
constexpr auto record_table(std::type_identity<Pair>) {
  return support::json::record<Pair>("Pair", field<&Pair::first>("first").required(),
                                     field<&Pair::second>("second").required(), field<&Pair::mode>("mode"));
}

struct Loose {
  std::optional<bool> on;
  std::optional<std::uint32_t> count;
};
constexpr auto record_table(std::type_identity<Loose>) {
  return support::json::record<Loose>("Loose", field<&Loose::on>("on"), field<&Loose::count>("count"));
}

struct Doc {
  std::optional<Value> comment;
  std::string version;
  std::optional<Label> label;
  std::optional<Pair> pair;
  std::optional<std::vector<Single>> singles;
  std::optional<Action> action;
  std::optional<Loose> loose;
  std::optional<std::uint64_t> big;
  std::optional<Stage> stage;
};
constexpr auto record_table(std::type_identity<Doc>) {
  return support::json::record<Doc>("Doc", field<&Doc::comment>("_comment"), field<&Doc::version>("version").required(),
                                    field<&Doc::label>("label"), field<&Doc::pair>("pair").alias("couple"),
                                    field<&Doc::singles>("singles"), field<&Doc::action>("action"),
                                    field<&Doc::loose>("loose"), field<&Doc::big>("big"), field<&Doc::stage>("stage"));
}

inline support::Result<Doc, support::json::PathError> read_doc(std::string_view text) {
  return support::json::read_document(text, support::json::read_root<Doc>);
}

}  // namespace record_reader_test
