// The lenient phase and containment probes.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "contract/dev/state_aware/phase.hpp"
#include "contract/dev/state_aware/provision/containment.hpp"

namespace contract_dev_test {
namespace {

using namespace sarn_config_contract::dev::state_aware;
using phase::LifecyclePhase;
using provision::containment::ProvisionContainment;

// What a probe gave, as one comparable text: "none", the value's name,
// "unrecognised:{text}" or "error:{display}".
template <class Result, class Describe>
std::string outcome(const Result& result, Describe describe) {
  if (result) return describe(*result);
  return std::visit(
      [](const auto& e) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, support::json::Error>) {
          return "error:" + e.display();
        } else {
          return "unrecognised:" + e.text;
        }
      },
      result.error());
}

std::string phase_outcome(std::string_view text) {
  return outcome(phase::probe_phase(text), [](const std::optional<LifecyclePhase>& p) -> std::string {
    if (!p) return "none";
    switch (*p) {
      case LifecyclePhase::Provision:
        return "provision";
      case LifecyclePhase::Start:
        return "start";
      case LifecyclePhase::Exec:
        return "exec";
      case LifecyclePhase::Stop:
        return "stop";
      case LifecyclePhase::Deprovision:
        return "deprovision";
    }
    return "?";
  });
}

std::string containment_outcome(std::string_view text) {
  return outcome(provision::containment::probe_containment(text), [](ProvisionContainment c) -> std::string {
    switch (c) {
      case ProvisionContainment::IsolationSession:
        return "isolation_session";
      case ProvisionContainment::WindowsSandbox:
        return "windows_sandbox";
      case ProvisionContainment::Wslc:
        return "wslc";
    }
    return "?";
  });
}

struct ProbeCase {
  const char* name;
  std::string text;
  std::string expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class PhaseProbe : public testing::TestWithParam<ProbeCase> {};
TEST_P(PhaseProbe, Outcome) { EXPECT_EQ(phase_outcome(GetParam().text), GetParam().expected) << GetParam().text; }

const ProbeCase kPhaseCases[] = {
    {"only_version", R"({"version":"0.10.0-alpha"})", "none"},
    {"empty_object", "{}", "none"},
    {"containment_without_phase", R"({"containment":"wslc"})", "none"},
    {"empty_array", "[]", "none"},
    {"provision", R"({"version":"0.10.0-alpha","phase":"provision"})", "provision"},
    {"start_after_other_keys", R"({"a":{"b":[1,{"phase":"x"}]},"phase":"start"})", "start"},
    {"exec", R"({"phase":"exec"})", "exec"},
    {"stop", R"({"phase":"stop"})", "stop"},
    {"deprovision", R"({"phase":"deprovision"})", "deprovision"},
    {"capital_letter", R"({"phase":"Start"})", "unrecognised:Start"},
    {"leading_blank", R"({"phase":" start"})", "unrecognised: start"},
    {"trailing_blank", R"({"phase":"start "})", "unrecognised:start "},
    {"empty_text", R"({"phase":""})", "unrecognised:"},
    {"array_version_as_phase", R"(["0.10.0-alpha"])", "unrecognised:0.10.0-alpha"},
    {"null_phase", R"({"phase":null})", "error:invalid type: null, expected a string at line 1 column 13"},
    {"number_phase", R"({"phase":1})", "error:invalid type: integer `1`, expected a string at line 1 column 10"},
    {"repeated_phase", R"({"phase":"start","phase":"start"})", "error:duplicate field `phase` at line 1 column 24"},
    {"array_trailing_comma", R"(["start",])", "error:trailing comma at line 1 column 10"},
    {"array_second_element", R"(["start",1])", "error:trailing characters at line 1 column 10"},
    {"not_a_record", R"("start")",
     "error:invalid type: string \"start\", expected struct PhaseProbe at line 1 column 7"},
    {"empty_text_input", "", "error:EOF while parsing a value at line 1 column 0"},
    {"blank_text_input", " \n", "error:EOF while parsing a value at line 2 column 0"},
    {"text_after_value", R"({"phase":"start"} x)", "error:trailing characters at line 1 column 19"},
    {"malformed_skipped_value", R"({"x":[1,],"phase":"start"})", "error:expected value at line 1 column 9"},
    // Skipped values nest as deep as the strict readers allow: 127 levels.
    {"nested_as_deep_as_readers", "{\"x\":" + std::string(126, '[') + std::string(126, ']') + ",\"phase\":\"stop\"}",
     "stop"},
    {"nested_deeper_than_readers", "{\"x\":" + std::string(127, '[') + std::string(127, ']') + ",\"phase\":\"stop\"}",
     "error:recursion limit exceeded at line 1 column 132"},
};
INSTANTIATE_TEST_SUITE_P(Dev, PhaseProbe, testing::ValuesIn(kPhaseCases),
                         [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

class ContainmentProbe : public testing::TestWithParam<ProbeCase> {};
TEST_P(ContainmentProbe, Outcome) {
  EXPECT_EQ(containment_outcome(GetParam().text), GetParam().expected) << GetParam().text;
}

const ProbeCase kContainmentCases[] = {
    {"isolation_session", R"({"phase":"provision","containment":"isolation_session"})", "isolation_session"},
    {"windows_sandbox", R"({"containment":"windows_sandbox","network":{}})", "windows_sandbox"},
    {"wslc", R"(["wslc"])", "wslc"},
    {"capitals", R"({"containment":"WSLC"})", "unrecognised:WSLC"},
    {"one_shot_spelling", R"({"containment":"process"})", "unrecognised:process"},
    {"missing", R"({"phase":"provision"})", "error:missing field `containment` at line 1 column 21"},
    {"empty_array", "[]", "error:invalid length 0, expected struct ContainmentProbe with 1 element at line 1 column 2"},
    {"number", R"({"containment":1})", "error:invalid type: integer `1`, expected a string at line 1 column 16"},
    {"repeated", R"({"containment":"wslc","containment":"wslc"})",
     "error:duplicate field `containment` at line 1 column 35"},
    {"not_a_record", "true", "error:invalid type: boolean `true`, expected struct ContainmentProbe at line 1 column 4"},
    {"nested_as_deep_as_readers",
     "{\"x\":" + std::string(126, '[') + std::string(126, ']') + ",\"containment\":\"wslc\"}", "wslc"},
    {"nested_deeper_than_readers",
     "{\"x\":" + std::string(127, '[') + std::string(127, ']') + ",\"containment\":\"wslc\"}",
     "error:recursion limit exceeded at line 1 column 132"},
};
INSTANTIATE_TEST_SUITE_P(Dev, ContainmentProbe, testing::ValuesIn(kContainmentCases),
                         [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace contract_dev_test
