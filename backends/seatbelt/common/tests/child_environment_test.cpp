// The sandboxed command's environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kost_common/default_env.hpp"
#include "seatbelt_common/child_environment.hpp"
#include "seatbelt_common/default_env.hpp"

namespace {

using kost_common::default_env::EnvPairs;
using kost_common::models::ExecutionRequest;
using kost_common::models::ProxyAddress;
using seatbelt_common::seatbelt_runner::ensure_no_nul_bytes;
using seatbelt_common::seatbelt_runner::resolve_environment;

ExecutionRequest with_env(std::optional<std::vector<std::string>> env, bool rules, bool inherit) {
  ExecutionRequest request;
  request.env = std::move(env);
  request.default_env_rules = rules;
  request.inherit_default_env = inherit;
  return request;
}

const std::string kPath = "/usr/bin:/bin:/usr/sbin:/sbin";

struct EnvCase {
  const char* name;
  ExecutionRequest request;
  std::optional<std::string> home;
  EnvPairs expected;
};

class ChildEnvironment : public testing::TestWithParam<EnvCase> {};

TEST_P(ChildEnvironment, ExactListWithoutProxy) {
  const EnvCase& c = GetParam();
  EXPECT_EQ(resolve_environment(c.request, std::nullopt, c.home), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ChildEnvironment,
    testing::Values(EnvCase{"defaults_with_home",
                            with_env(std::nullopt, true, false),
                            "/w",
                            {{"PATH", kPath}, {"HOME", "/w"}, {"TERM", "xterm-256color"}}},
                    EnvCase{"defaults_without_home",
                            with_env(std::nullopt, true, false),
                            std::nullopt,
                            {{"PATH", kPath}, {"TERM", "xterm-256color"}}},
                    EnvCase{"no_env_older_contract", with_env(std::nullopt, false, true), "/w", {}},
                    EnvCase{"overlay_keeps_default_positions",
                            with_env(std::vector<std::string>{"PATH=/x", "FOO=1"}, true, true),
                            "/w",
                            {{"PATH", "/x"}, {"HOME", "/w"}, {"TERM", "xterm-256color"}, {"FOO", "1"}}},
                    EnvCase{"no_inherit_means_env_only",
                            with_env(std::vector<std::string>{"FOO=1"}, true, false),
                            "/w",
                            {{"FOO", "1"}}},
                    EnvCase{"older_contract_ignores_inherit",
                            with_env(std::vector<std::string>{"FOO=1"}, false, true),
                            "/w",
                            {{"FOO", "1"}}},
                    EnvCase{"line_splitting",
                            with_env(std::vector<std::string>{"A", "A=b=c", "=v", "E=", "B=1"}, false, false),
                            std::nullopt,
                            {{"A", "b=c"}, {"", "v"}, {"E", ""}, {"B", "1"}}},
                    EnvCase{"duplicates_without_overlay",
                            with_env(std::vector<std::string>{"A=1", "A=2"}, false, false),
                            std::nullopt,
                            {{"A", "1"}, {"A", "2"}}},
                    EnvCase{"duplicates_with_overlay",
                            with_env(std::vector<std::string>{"A=1", "B=x", "A=2"}, true, true),
                            std::nullopt,
                            {{"PATH", kPath}, {"TERM", "xterm-256color"}, {"A", "2"}, {"B", "x"}}}),
    [](const testing::TestParamInfo<EnvCase>& info) { return std::string(info.param.name); });

TEST(ChildEnvironmentProxy, ReplacesProxyVariablesAndAppendsTheSixLast) {
  ExecutionRequest request =
      with_env(std::vector<std::string>{"no_proxy=x", "No_Proxy=x", "HTTP_PROXY=http://old:1", "FOO=1", "https_proxy=y",
                                        "ALL_PROXY=z", "all_proxy=z", "NO_PROXY=n", "http_proxy=h", "HTTPS_PROXY=s"},
               true, true);
  const std::string url = "http://127.0.0.1:40123";
  const EnvPairs expected = {{"PATH", kPath},     {"HOME", "/w"},       {"TERM", "xterm-256color"}, {"No_Proxy", "x"},
                             {"FOO", "1"},        {"HTTP_PROXY", url},  {"HTTPS_PROXY", url},       {"ALL_PROXY", url},
                             {"http_proxy", url}, {"https_proxy", url}, {"all_proxy", url}};
  EXPECT_EQ(resolve_environment(request, ProxyAddress{"127.0.0.1", std::nullopt, 40123}, "/w"), expected);
}

TEST(ChildEnvironmentProxy, UsesTheStoredUrlOrBracketsAnIpv6Host) {
  const ExecutionRequest request = with_env(std::nullopt, false, false);
  const auto stored = resolve_environment(request, ProxyAddress{"localhost", "http://localhost:8080/", 8080}, {});
  ASSERT_EQ(stored.size(), 6u);
  for (const auto& [name, value] : stored) EXPECT_EQ(value, "http://localhost:8080/") << name;

  const auto ipv6 = resolve_environment(request, ProxyAddress{"::1", std::nullopt, 3128}, {});
  ASSERT_EQ(ipv6.size(), 6u);
  EXPECT_EQ(ipv6.front(), (std::pair<std::string, std::string>{"HTTP_PROXY", "http://[::1]:3128"}));
}

TEST(ChildEnvironment, NulBytesAreRefusedByNameNeverByValue) {
  using namespace std::string_literals;
  EXPECT_TRUE(ensure_no_nul_bytes({{"A", "1"}}, "/w").has_value());

  struct Case {
    EnvPairs environment;
    std::string working_directory;
    std::string refusal;
  };
  const Case cases[] = {
      {{{"A", "1"}, {"TOKEN", "se\0cret"s}}, "/w", "seatbelt environment variable 'TOKEN' contains a NUL byte"},
      {{{"B\0C"s, "1"}}, "/w", "seatbelt environment variable 'B\\u{0}C' contains a NUL byte"},
      {{}, "/w\0/x"s, "seatbelt working directory '/w\\u{0}/x' contains a NUL byte"},
  };
  for (const Case& c : cases) {
    const auto checked = ensure_no_nul_bytes(c.environment, c.working_directory);
    ASSERT_FALSE(checked.has_value()) << c.refusal;
    EXPECT_EQ(checked.error(), c.refusal);
  }
}

}  // namespace
