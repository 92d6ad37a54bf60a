// The lenient version probe over whole request texts.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "contract/registry.hpp"
#include "contract/version_probe.hpp"

namespace {

using sarn_config_contract::version::probe_version;

// "index:{i}", "unrecognised:{text}" or "error:{display}".
std::string outcome(std::string_view text) {
  auto result = probe_version(text);
  if (result) return "index:" + std::to_string(*result);
  if (const auto* unknown = std::get_if<sarn_config_contract::version::UnrecognisedVersion>(&result.error())) {
    return "unrecognised:" + unknown->text;
  }
  return "error:" + std::get<support::json::Error>(result.error()).display();
}

struct ProbeCase {
  const char* name;
  std::string text;
  std::string expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class VersionProbe : public testing::TestWithParam<ProbeCase> {};
TEST_P(VersionProbe, Outcome) { EXPECT_EQ(outcome(GetParam().text), GetParam().expected) << GetParam().text; }

const ProbeCase kCases[] = {
    {"oldest", R"({"version":"0.6.0-alpha"})", "index:0"},
    {"newest", R"({"version":"0.10.0-alpha","process":{"commandLine":"x"}})", "index:4"},
    {"after_other_keys", R"({"phase":"start","a":[1,{"version":"0.6.0-alpha"}],"version":"0.9.0-alpha"})", "index:3"},
    {"array_of_one", R"(["0.8.0-alpha"])", "index:2"},
    {"whitespace_around", " \t\r\n{\"version\" : \"0.7.0-alpha\"}\n ", "index:1"},
    {"trailing_blank", R"({"version":"0.10.0-alpha "})", "unrecognised:0.10.0-alpha "},
    {"other_case", R"({"version":"0.10.0-ALPHA"})", "unrecognised:0.10.0-ALPHA"},
    {"empty_text", R"({"version":""})", "unrecognised:"},
    {"array_of_two", R"(["0.10.0-alpha","x"])", "error:trailing characters at line 1 column 17"},
    {"array_trailing_comma", R"(["0.10.0-alpha",])", "error:trailing comma at line 1 column 17"},
    {"array_empty", "[]", "error:invalid length 0, expected struct VersionProbe with 1 element at line 1 column 2"},
    {"missing", R"({"phase":"start"})", "error:missing field `version` at line 1 column 17"},
    {"repeated", R"({"version":"0.9.0-alpha","version":"0.9.0-alpha"})",
     "error:duplicate field `version` at line 1 column 34"},
    {"not_a_string", R"({"version":9})", "error:invalid type: integer `9`, expected a string at line 1 column 12"},
    {"null", R"({"version":null})", "error:invalid type: null, expected a string at line 1 column 15"},
    {"not_a_record", R"("0.10.0-alpha")",
     "error:invalid type: string \"0.10.0-alpha\", expected struct VersionProbe at line 1 column 14"},
    {"empty_input", "", "error:EOF while parsing a value at line 1 column 0"},
    {"malformed_skipped_value", R"({"x":tru,"version":"0.10.0-alpha"})", "error:expected ident at line 1 column 9"},
    {"text_after_value", R"({"version":"0.10.0-alpha"}{})", "error:trailing characters at line 1 column 27"},
    // 128 levels, the request object being the first, are the family's to
    // refuse; the probe refuses only what lies beyond.
    {"too_deep", "{\"x\":" + std::string(128, '[') + std::string(128, ']') + ",\"version\":\"0.10.0-alpha\"}",
     "error:recursion limit exceeded at line 1 column 133"},
    {"deep_enough", "{\"x\":" + std::string(127, '[') + std::string(127, ']') + ",\"version\":\"0.10.0-alpha\"}",
     "index:4"},
};
INSTANTIATE_TEST_SUITE_P(Contract, VersionProbe, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(SupportedVersions, InIndexOrder) {
  const std::string_view expected[] = {"0.6.0-alpha", "0.7.0-alpha", "0.8.0-alpha", "0.9.0-alpha", "0.10.0-alpha"};
  ASSERT_EQ(sarn_config_contract::registry::SUPPORTED_VERSIONS.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sarn_config_contract::registry::SUPPORTED_VERSIONS[i], expected[i]);
}

}  // namespace
