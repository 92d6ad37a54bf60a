// Every failure rule of the record reader, with its exact message, position
// and path, on the small records of record_reader_test_records.hpp.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "record_reader_test_records.hpp"

namespace record_reader_test {
namespace {

struct FailureCase {
  const char* name;
  std::string text;
  std::string display;  // message with " at line L column C"
  std::string path;
};

const std::string kDocKeys =
    "one of `_comment`, `version`, `label`, `couple`, `pair`, `singles`, `action`, `loose`, `big`, `stage`";

std::string deep_comment(int depth) {
  return "{\"_comment\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

std::string repeated_index_path(int count) {
  std::string path = "_comment";
  for (int i = 0; i < count; ++i) path += "[0]";
  return path;
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RecordReaderFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RecordReaderFailure, MessagePositionAndPath) {
  const auto& c = GetParam();
  auto result = read_doc(c.text);
  ASSERT_FALSE(result.has_value()) << c.text;
  EXPECT_EQ(result.error().error.display(), c.display) << c.text;
  EXPECT_EQ(result.error().rendered_path(), c.path) << c.text;
}

const FailureCase kFailures[] = {
    // Keys: unknown before the value, repeated (also through the alias), missing at "}".
    {"unknown_key", R"({"version":"1","Version":2})",
     "unknown field `Version`, expected " + kDocKeys + " at line 1 column 24", "Version"},
    {"unknown_key_before_missing", R"({"bogus":1})",
     "unknown field `bogus`, expected " + kDocKeys + " at line 1 column 8", "bogus"},
    {"unknown_key_in_nested_record", R"({"version":"1","pair":{"first":1,"second":2,"mode":"slow","extra":1}})",
     "unknown field `extra`, expected one of `first`, `second`, `mode` at line 1 column 65", "pair.extra"},
    {"key_with_leading_blank", R"({" version":"1"})",
     "unknown field ` version`, expected " + kDocKeys + " at line 1 column 11", " version"},
    {"duplicate_through_alias", R"({"version":"1","pair":[1,2],"couple":[3,4]})",
     "duplicate field `pair` at line 1 column 36", "."},
    {"duplicate_alias_twice", R"({"version":"1","couple":[1,2],"couple":[3,4]})",
     "duplicate field `pair` at line 1 column 38", "."},
    {"duplicate_before_bad_value", R"({"version":"1","loose":{},"loose":5})",
     "duplicate field `loose` at line 1 column 33", "."},
    {"missing_required", R"({"label":"x"})", "missing field `version` at line 1 column 13", "."},
    {"missing_in_list_element", R"({"version":"1","singles":[{}]})", "missing field `name` at line 1 column 28",
     "singles[0]"},
    {"missing_first_of_two", R"({"version":"1","pair":{"mode":"fast"}})", "missing field `first` at line 1 column 37",
     "pair"},
    {"missing_second", R"({"version":"1","pair":{"first":1}})", "missing field `second` at line 1 column 33", "pair"},
    // Array form: short, long, elements under their positions.
    {"array_short", R"({"version":"1","pair":[7]})",
     "invalid length 1, expected struct Pair with 3 elements at line 1 column 25", "pair"},
    {"array_empty", R"({"version":"1","pair":[]})",
     "invalid length 0, expected struct Pair with 3 elements at line 1 column 24", "pair"},
    {"root_array_empty", "[]", "invalid length 1, expected struct Doc with 9 elements at line 1 column 2", "."},
    {"root_array_comment_only", "[null]", "invalid length 1, expected struct Doc with 9 elements at line 1 column 6",
     "."},
    {"single_field_record_short", R"({"version":"1","singles":[[]]})",
     "invalid length 0, expected struct Single with 1 element at line 1 column 28", "singles[0]"},
    {"array_too_long", R"({"version":"1","pair":[7,8,"slow",1]})", "trailing characters at line 1 column 35", "pair"},
    {"array_trailing_comma", R"({"version":"1","pair":[7,8,"slow",]})", "trailing comma at line 1 column 35", "pair"},
    {"array_element_type", R"({"version":"1","pair":[1,"x"]})",
     "invalid type: string \"x\", expected a nonzero u16 at line 1 column 28", "pair[1]"},
    {"root_array_null_version", "[null,null]", "invalid type: null, expected a string at line 1 column 10", "[1]"},
    // Null is refused everywhere but in the any-JSON field.
    {"null_record", R"({"version":"1","loose":null})", "invalid type: null, expected struct Loose at line 1 column 27",
     "loose"},
    {"null_boolean", R"({"version":"1","loose":{"on":null}})",
     "invalid type: null, expected a boolean at line 1 column 33", "loose.on"},
    {"null_list", R"({"version":"1","singles":null})", "invalid type: null, expected a sequence at line 1 column 29",
     "singles"},
    {"root_not_a_record", R"("x")", "invalid type: string \"x\", expected struct Doc at line 1 column 3", "."},
    {"root_empty", "", "EOF while parsing a value at line 1 column 0", "."},
    // Enums compare byte for byte and list their spellings; markers expect a string.
    {"enum_other_case", R"({"version":"1","action":"Allow"})",
     "unknown variant `Allow`, expected `allow` or `deny` at line 1 column 31", "action"},
    {"enum_not_a_string", R"({"version":"1","action":1})",
     "invalid type: integer `1`, expected a valid Action string at line 1 column 25", "action"},
    {"enum_alias_listed_after_main", R"({"version":"1","pair":[1,2,"Rapid"]})",
     "unknown variant `Rapid`, expected one of `fast`, `rapid`, `slow` at line 1 column 34", "pair[2]"},
    {"enum_trailing_blank", R"({"version":"1","action":"deny "})",
     "unknown variant `deny `, expected `allow` or `deny` at line 1 column 31", "action"},
    {"marker_other_string", R"({"version":"1","stage":"stop" })",
     "unknown variant `stop`, expected `start` at line 1 column 31", "stage"},
    {"marker_not_a_string", R"({"version":"1","stage":1})",
     "invalid type: integer `1`, expected a string at line 1 column 24", "stage"},
    // Integers.
    {"u64_too_large", R"({"version":"1","big":18446744073709551616})",
     "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 41", "big"},
    {"u32_negative", R"({"version":"1","loose":{"count":-1}})",
     "invalid value: integer `-1`, expected u32 at line 1 column 34", "loose.count"},
    {"u32_too_large", R"({"version":"1","loose":{"count":4294967296}})",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 42", "loose.count"},
    {"u32_fraction", R"({"version":"1","loose":{"count":1.5}})",
     "invalid type: floating point `1.5`, expected u32 at line 1 column 35", "loose.count"},
    {"u32_exponent", R"({"version":"1","loose":{"count":1e2}})",
     "invalid type: floating point `100.0`, expected u32 at line 1 column 35", "loose.count"},
    {"port_zero", R"({"version":"1","pair":[0,1]})",
     "invalid value: integer `0`, expected a nonzero u16 at line 1 column 24", "pair[0]"},
    {"port_too_large", R"({"version":"1","pair":[1,65536]})",
     "invalid value: integer `65536`, expected a nonzero u16 at line 1 column 30", "pair[1]"},
    {"port_negative", R"({"version":"1","pair":[-80,1]})",
     "invalid value: integer `-80`, expected a nonzero u16 at line 1 column 26", "pair[0]"},
    {"port_float", R"({"version":"1","pair":{"first":80.0}})",
     "invalid type: floating point `80.0`, expected a nonzero u16 at line 1 column 35", "pair.first"},
    // A checked value fails without a place of its own: the record gives it one.
    {"checked_last_member", R"({"version":"1","label":""})", "label must not be empty at line 1 column 26", "label"},
    {"checked_before_comma", R"({"version":"1","label":"" ,"big":1})", "label must not be empty at line 1 column 26",
     "label"},
    {"checked_before_later_missing", R"({"version":"1","label":"","pair":{}})",
     "label must not be empty at line 1 column 25", "label"},
    // Syntax around keys and elements.
    {"missing_comma_between_members", R"({"version":"1" "label":"x"})", "expected `,` or `}` at line 1 column 16", "?"},
    {"trailing_comma_in_nested", R"({"version":"1","loose":{"on":true,}})", "trailing comma at line 1 column 35",
     "loose.?"},
    {"key_not_a_string", R"({"version":"1",1:2})", "key must be a string at line 1 column 16", "?"},
    {"eof_in_object", R"({"version":"1")", "EOF while parsing an object at line 1 column 14", "?"},
    {"missing_colon", R"({"version" "1"})", "expected `:` at line 1 column 12", "version"},
    {"list_element_path", R"({"version":"1","singles":[{"name":"a"},{"name":1}]})",
     "invalid type: integer `1`, expected a string at line 1 column 48", "singles[1].name"},
    {"missing_comma_in_list", R"({"version":"1","singles":[{"name":"a"} {"name":"b"}]})",
     "expected `,` or `]` at line 1 column 40", "singles"},
    {"eof_in_list", R"({"version":"1","singles":[{"name":"a"})", "EOF while parsing a list at line 1 column 38",
     "singles"},
    // Any JSON keeps the paths inside it.
    {"comment_inner_syntax", R"({"_comment":{"a":[1,{"b":tru}]}})", "expected ident at line 1 column 29",
     "_comment.a[1].b"},
    {"comment_too_deep", deep_comment(130), "recursion limit exceeded at line 1 column 139", repeated_index_path(126)},
    // Lines and columns.
    {"second_line", "{\"version\":\"1\",\n\"loose\":{\"on\":1}}",
     "invalid type: integer `1`, expected a boolean at line 2 column 15", "loose.on"},
    {"third_line", "{\n  \"version\": \"1\",\n  \"loose\": {\"on\": 1}\n}",
     "invalid type: integer `1`, expected a boolean at line 3 column 19", "loose.on"},
    // Text after the document lies outside it.
    {"trailing_text", R"({"version":"1"} x)", "trailing characters at line 1 column 17", "."},
    {"second_document", R"({"version":"1"}{"version":"1"})", "trailing characters at line 1 column 16", "."},
};

INSTANTIATE_TEST_SUITE_P(Rules, RecordReaderFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace record_reader_test
