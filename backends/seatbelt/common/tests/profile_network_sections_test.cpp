// Which network and pseudo-terminal sections a profile carries: the egress
// section decides whether outbound is blocked over the legacy default, and
// each optional section appears only under its own condition.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "fake_file_query.hpp"
#include "seatbelt_common/profile_builder.hpp"

namespace {

using kost_common::models::ExecutionRequest;
using kost_common::models::NetworkAction;
using kost_common::models::NetworkEgressPolicy;
using kost_common::models::NetworkIngressPolicy;
using kost_common::models::NetworkPolicy;
using kost_common::models::ProxyAddress;
using kost_common::models::SeatbeltConfig;
using seatbelt_common::profile_builder::build_profile_with_proxy;
using seatbelt_common::profile_builder::BuildEnvironment;

const std::string kOutboundDeny = ";; --- network: default-deny (no allow-network rules emitted) ---\n";
const std::string kOutboundAllow =
    ";; --- network: outbound allowed (any host) ---\n"
    "(allow network-outbound)\n"
    "(allow network-bind (local ip))\n"
    "(allow system-socket)\n";
const std::string kLoopbackOpen =
    ";; --- network: ingress.hostLoopback=allow \xE2\x80\x94 open host loopback\n"
    ";;     under an otherwise-deny egress default. Covers every\n"
    ";;     address bound to this host; other machines stay denied ---\n"
    "(allow network-outbound (remote ip \"localhost:*\"))\n";
const std::string kLoopbackClosed =
    ";; --- network: ingress.hostLoopback=deny \xE2\x80\x94 close host loopback,\n"
    ";;     including this host's own non-loopback addresses ---\n"
    "(deny network-outbound (remote ip \"localhost:*\"))\n";
const std::string kProxy8080 =
    ";; --- network: proxy configured \xE2\x80\x94 allow reaching the loopback proxy on port 8080 ---\n"
    "(allow network-outbound (remote ip \"localhost:8080\"))\n";
const std::string kLocalInbound =
    ";; --- network: allowLocalNetwork \xE2\x80\x94 accept inbound on local IPs ---\n"
    "(allow network-inbound (local ip))\n";
const std::string kNestedPty =
    ";; --- nestedPty: allow inner process to allocate its own pty ---\n"
    "(allow pseudo-tty)\n"
    "(allow file-read* file-write* file-ioctl\n"
    "    (literal \"/dev/ptmx\"))\n";

struct SectionCase {
  const char* name;
  std::function<void(ExecutionRequest&)> setup;
  std::optional<ProxyAddress> proxy;
  std::string expected;  // everything between the pseudo-terminal and the ui sections
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class NetworkSections : public testing::TestWithParam<SectionCase> {};

TEST_P(NetworkSections, ExactlyTheSectionsTheirConditionsSelect) {
  const SectionCase& c = GetParam();
  ExecutionRequest request;
  c.setup(request);
  const seatbelt_test::FakeFileQuery files;
  const auto profile = build_profile_with_proxy(request, c.proxy, BuildEnvironment{std::string("/Users/u"), &files});
  ASSERT_TRUE(profile) << profile.error();

  const std::string after_pty = "(allow file-read* (subpath \"/dev/fd\"))\n";
  const auto begin = profile->find(after_pty);
  const auto end = profile->find(";; --- ui");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const auto start = begin + after_pty.size();
  EXPECT_EQ(profile->substr(start, end - start), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NetworkSections,
    testing::Values(
        SectionCase{"egress_allow_overrides_legacy_block",
                    [](ExecutionRequest& r) {
                      r.policy.network_egress = NetworkEgressPolicy{NetworkAction::allow, {}, {}};
                    },
                    std::nullopt, kOutboundAllow},
        SectionCase{"egress_deny_overrides_legacy_allow",
                    [](ExecutionRequest& r) {
                      r.policy.default_network_policy = NetworkPolicy::allow;
                      r.policy.network_egress = NetworkEgressPolicy{NetworkAction::deny, {}, {}};
                    },
                    std::nullopt, kOutboundDeny},
        SectionCase{"proxy_reachable_when_egress_denies_over_legacy_allow",
                    [](ExecutionRequest& r) {
                      r.policy.default_network_policy = NetworkPolicy::allow;
                      r.policy.network_egress = NetworkEgressPolicy{NetworkAction::deny, {}, {}};
                    },
                    ProxyAddress{"localhost", std::nullopt, 8080}, kOutboundDeny + kProxy8080},
        SectionCase{"no_proxy_rule_when_egress_allows_over_legacy_block",
                    [](ExecutionRequest& r) {
                      r.policy.network_egress = NetworkEgressPolicy{NetworkAction::allow, {}, {}};
                    },
                    ProxyAddress{"127.0.0.1", std::nullopt, 8080}, kOutboundAllow},
        SectionCase{"ingress_allow_opens_loopback_and_inbound_under_block",
                    [](ExecutionRequest& r) {
                      r.policy.network_ingress = NetworkIngressPolicy{NetworkAction::allow, NetworkAction::allow};
                    },
                    std::nullopt, kOutboundDeny + kLoopbackOpen + kLocalInbound},
        SectionCase{"loopback_allow_under_open_outbound_adds_nothing",
                    [](ExecutionRequest& r) {
                      r.policy.default_network_policy = NetworkPolicy::allow;
                      r.policy.network_ingress = NetworkIngressPolicy{NetworkAction::allow, NetworkAction::allow};
                    },
                    std::nullopt, kOutboundAllow + kLocalInbound},
        SectionCase{"loopback_deny_under_open_outbound_closes_it",
                    [](ExecutionRequest& r) {
                      r.policy.default_network_policy = NetworkPolicy::allow;
                      r.policy.network_ingress = NetworkIngressPolicy{NetworkAction::deny, NetworkAction::deny};
                    },
                    std::nullopt, kOutboundAllow + kLoopbackClosed},
        SectionCase{"ingress_deny_outweighs_legacy_local_network",
                    [](ExecutionRequest& r) {
                      r.policy.allow_local_network = true;
                      r.policy.network_ingress = NetworkIngressPolicy{NetworkAction::deny, NetworkAction::deny};
                    },
                    std::nullopt, kOutboundDeny},
        SectionCase{"legacy_local_network_without_ingress",
                    [](ExecutionRequest& r) { r.policy.allow_local_network = true; }, std::nullopt,
                    kOutboundDeny + kLocalInbound},
        SectionCase{"seatbelt_section_defaults_to_nested_pty",
                    [](ExecutionRequest& r) { r.seatbelt = SeatbeltConfig{}; }, std::nullopt,
                    kOutboundDeny + kNestedPty},
        SectionCase{"gui_access_under_disabled_ui_keeps_nested_pty",
                    [](ExecutionRequest& r) {
                      SeatbeltConfig seatbelt;
                      seatbelt.guiAccess = true;
                      r.seatbelt = seatbelt;
                    },
                    std::nullopt, kOutboundDeny + kNestedPty},
        SectionCase{"gui_access_under_enabled_ui_drops_nested_pty",
                    [](ExecutionRequest& r) {
                      SeatbeltConfig seatbelt;
                      seatbelt.guiAccess = true;
                      r.seatbelt = seatbelt;
                      r.policy.ui.disable = false;
                    },
                    std::nullopt, kOutboundDeny}),
    [](const testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

}  // namespace
