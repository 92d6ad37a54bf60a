#include "kost_common/network_parser.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/net/cidr.hpp"
#include "support/url/url.hpp"

namespace kost_common::network_parser {
namespace {

using models::ContainmentBackend;
using models::NetworkAction;
using models::NetworkProtocol;

wire::NetworkRule to_rule(std::string cidr, std::optional<std::vector<std::string>> except = std::nullopt) {
  wire::NetworkRule rule;
  rule.to = std::vector<wire::NetworkPeer>{{std::move(cidr), std::move(except)}};
  return rule;
}

wire::NetworkRule port_rule(std::optional<std::uint16_t> port, std::optional<std::uint16_t> end_port,
                            std::optional<NetworkProtocol> protocol = std::nullopt) {
  wire::NetworkRule rule;
  rule.ports = std::vector<wire::NetworkPort>{{port, end_port, protocol}};
  return rule;
}

NetworkPolicyInput strict_input(ContainmentBackend backend = ContainmentBackend::seatbelt) {
  NetworkPolicyInput input;
  input.strict_network_schema = true;
  input.backend = backend;
  return input;
}

NetworkPolicyInput with_egress_allow(std::vector<wire::NetworkRule> rules) {
  auto input = strict_input();
  input.network.emplace().egress.emplace().allow = std::move(rules);
  return input;
}

NetworkPolicyInput with_runtime_proxy(std::string url, ContainmentBackend backend = ContainmentBackend::seatbelt) {
  auto input = strict_input(backend);
  input.runtime_config = wire::RuntimeConfig{std::move(url)};
  return input;
}

// A process-container request with a loopback runtime proxy and the given
// ingress and peer.
NetworkPolicyInput process_container_proxy(std::optional<NetworkAction> ingress_default,
                                           std::optional<NetworkAction> host_loopback,
                                           std::optional<std::string> peer) {
  auto input = with_runtime_proxy("http://127.0.0.1:3128", ContainmentBackend::processcontainer);
  auto& network = input.network.emplace();
  network.egress.emplace();
  network.ingress = wire::NetworkIngress{ingress_default, host_loopback};
  if (peer) input.process_container_network = wire::ProcessContainerNetwork{std::move(peer)};
  return input;
}

NetworkPolicyInput legacy_proxy(wire::NetworkProxy proxy) {
  NetworkPolicyInput input;
  input.network.emplace().proxy = std::move(proxy);
  return input;
}

std::string cidr_error(const std::string& text) { return support::net::parse_cidr(text).error(); }
std::string url_error(const std::string& text) { return std::string(support::url::parse(text).error().message()); }

struct FailureCase {
  const char* name;
  std::function<NetworkPolicyInput()> input;
  std::string message;
};

class NetworkPolicyFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NetworkPolicyFailureTest, FailsWithExactMessage) {
  models::ContainerPolicy policy;
  const auto result = parse_network_policy(policy, GetParam().input());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), KostError::config_parse(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, NetworkPolicyFailureTest,
    ::testing::Values(
        FailureCase{"MixedForms",
                    [] {
                      NetworkPolicyInput input;
                      input.strict_network_schema = true;
                      input.network.emplace().allowedHosts = std::vector<std::string>{"example.com"};
                      input.network->egress.emplace();
                      return input;
                    },
                    "network configuration cannot mix defaultPolicy, enforcementMode, allowLocalNetwork, "
                    "allowedHosts, blockedHosts, or proxy with egress, ingress, runtimeConfig, or "
                    "processContainer.network"},
        FailureCase{"MixedFormsThroughProxyPeer",
                    [] {
                      NetworkPolicyInput input;
                      input.network.emplace().defaultPolicy = models::NetworkPolicy::allow;
                      input.process_container_network = wire::ProcessContainerNetwork{"peer"};
                      return input;
                    },
                    "network configuration cannot mix defaultPolicy, enforcementMode, allowLocalNetwork, "
                    "allowedHosts, blockedHosts, or proxy with egress, ingress, runtimeConfig, or "
                    "processContainer.network"},
        FailureCase{"DirectionalNeedsSchema",
                    [] {
                      NetworkPolicyInput input;
                      input.process_container_network = wire::ProcessContainerNetwork{};
                      return input;
                    },
                    "network.egress, network.ingress, runtimeConfig, and processContainer.network require schema "
                    "version 0.8 or later"},
        FailureCase{"RuntimeProxyNotCanonicalLoopback", [] { return with_runtime_proxy("http://127.0.0.2:3128"); },
                    "runtimeConfig.networkProxy must use localhost, 127.0.0.1, or [::1]"},
        FailureCase{"RuntimeProxyNeedsDenyEgress",
                    [] {
                      auto input = with_runtime_proxy("http://localhost:3128");
                      input.network.emplace().egress.emplace().default_value = NetworkAction::allow;
                      return input;
                    },
                    "runtimeConfig.networkProxy requires network.egress.default='deny' with no direct allow or "
                    "deny rules"},
        FailureCase{"RuntimeProxyNeedsNoDenyRules",
                    [] {
                      auto input = with_runtime_proxy("http://localhost:3128");
                      input.network.emplace().egress.emplace().deny =
                          std::vector<wire::NetworkRule>{to_rule("10.0.0.0/8")};
                      return input;
                    },
                    "runtimeConfig.networkProxy requires network.egress.default='deny' with no direct allow or "
                    "deny rules"},
        FailureCase{"ReservedPeerIdentity",
                    [] { return process_container_proxy(NetworkAction::allow, NetworkAction::deny, "sarn-LOOPBACK"); },
                    "processContainer.network.allowedProxyPeer must not use the reserved 'SARN-Loopback' identity"},
        FailureCase{"PeerNeedsProxy",
                    [] {
                      auto input = strict_input(ContainmentBackend::processcontainer);
                      input.process_container_network = wire::ProcessContainerNetwork{"S-1-15-2-1"};
                      return input;
                    },
                    "processContainer.network.allowedProxyPeer requires runtimeConfig.networkProxy"},
        FailureCase{"ProcessContainerProxyNeedsIngressAllow",
                    [] { return process_container_proxy(std::nullopt, NetworkAction::allow, std::nullopt); },
                    "ProcessContainer runtimeConfig.networkProxy requires network.ingress.default='allow'"},
        FailureCase{"ScopedProxyNeedsLoopbackDeny",
                    [] { return process_container_proxy(NetworkAction::allow, NetworkAction::allow, "S-1-15-2-1"); },
                    "an identity-scoped ProcessContainer proxy requires network.ingress.hostLoopback='deny'"},
        FailureCase{"UnscopedProxyNeedsLoopbackAllow",
                    [] { return process_container_proxy(NetworkAction::allow, std::nullopt, std::nullopt); },
                    "a ProcessContainer proxy without allowedProxyPeer requires network.ingress.hostLoopback='allow'"},
        FailureCase{"EmptyTo",
                    [] {
                      wire::NetworkRule rule;
                      rule.to = std::vector<wire::NetworkPeer>{};
                      return with_egress_allow({rule});
                    },
                    "network.egress.allow[0].to must contain at least one destination when specified"},
        FailureCase{"EmptyPortsOnDenyRule",
                    [] {
                      wire::NetworkRule rule;
                      rule.ports = std::vector<wire::NetworkPort>{};
                      auto input = strict_input();
                      input.network.emplace().egress.emplace().deny =
                          std::vector<wire::NetworkRule>{to_rule("10.0.0.0/8"), rule};
                      return input;
                    },
                    "network.egress.deny[1].ports must contain at least one selector when specified"},
        FailureCase{"InvalidCidr", [] { return with_egress_allow({to_rule("10.0.0.300/8")}); },
                    "network.egress.allow[0].to[0].cidr must be a valid network CIDR: " + cidr_error("10.0.0.300/8")},
        FailureCase{"InvalidCidrEchoIsEscaped", [] { return with_egress_allow({to_rule("10.0.0.0\n/8")}); },
                    "network.egress.allow[0].to[0].cidr must be a valid network CIDR: invalid IP address "
                    "'10.0.0.0\\n'"},
        FailureCase{
            "InvalidExcept",
            [] {
              return with_egress_allow({to_rule("10.0.0.0/8", std::vector<std::string>{"10.1.0.0/16", "bogus"})});
            },
            "network.egress.allow[0].to[0].except[1] must be a valid network CIDR: " + cidr_error("bogus")},
        FailureCase{"ExceptOutsideCidr",
                    [] { return with_egress_allow({to_rule("10.1.0.0/16", std::vector<std::string>{"10.2.0.0/16"})}); },
                    "network.egress.allow[0].to[0].except[0] must be contained within "
                    "network.egress.allow[0].to[0].cidr"},
        FailureCase{"PortZero", [] { return with_egress_allow({port_rule(0, std::nullopt)}); },
                    "network.egress.allow[0].ports[0].port must be between 1 and 65535"},
        FailureCase{"EndPortZeroWithPort", [] { return with_egress_allow({port_rule(10, 0)}); },
                    "network.egress.allow[0].ports[0].endPort must be between 1 and 65535"},
        FailureCase{"EndPortZeroAlone", [] { return with_egress_allow({port_rule(std::nullopt, 0)}); },
                    "network.egress.allow[0].ports[0].endPort must be between 1 and 65535"},
        FailureCase{"EndPortBelowPort", [] { return with_egress_allow({port_rule(10, 5)}); },
                    "network.egress.allow[0].ports[0].endPort must be greater than or equal to port"},
        FailureCase{"EndPortWithoutPort", [] { return with_egress_allow({port_rule(std::nullopt, 80)}); },
                    "network.egress.allow[0].ports[0].endPort requires port"},
        FailureCase{"IcmpWithPort",
                    [] { return with_egress_allow({port_rule(53, std::nullopt, NetworkProtocol::icmp)}); },
                    "network.egress.allow[0].ports[0] cannot specify port or endPort for protocol='icmp'"},
        FailureCase{"BuiltinFalse",
                    [] {
                      return legacy_proxy({std::nullopt, std::nullopt, false});
                    },
                    "network.proxy.builtinTestServer must be true when present"},
        FailureCase{"BuiltinWithOthers",
                    [] {
                      return legacy_proxy({std::nullopt, 8080, true});
                    },
                    "When network.proxy.builtinTestServer is true, no other proxy options may be set"},
        FailureCase{"LocalhostZero",
                    [] {
                      return legacy_proxy({std::nullopt, 0, std::nullopt});
                    },
                    "network.proxy.localhost must be a port between 1 and 65535"},
        FailureCase{"UrlUnparsable",
                    [] {
                      return legacy_proxy({"not a url", std::nullopt, std::nullopt});
                    },
                    "network.proxy is invalid: " + url_error("not a url")},
        FailureCase{"UrlWrongScheme",
                    [] {
                      return legacy_proxy({"socks5://u:pw@proxy:1080", std::nullopt, std::nullopt});
                    },
                    "network.proxy must use the 'http' or 'https' scheme (got 'socks5'): socks5://***@proxy:1080"},
        FailureCase{"UrlWithoutPort", [] { return with_runtime_proxy("http://user:pw@localhost/"); },
                    "runtimeConfig.networkProxy must include a port (e.g., http://localhost:8080), got: "
                    "http://***@localhost/"},
        FailureCase{"UrlWithDefaultPort",
                    [] {
                      return legacy_proxy({"http://proxy:80", std::nullopt, std::nullopt});
                    },
                    "network.proxy must include a port (e.g., http://localhost:8080), got: http://proxy:80"},
        FailureCase{"ProxyWithNothing", [] { return legacy_proxy({}); },
                    "network.proxy must specify builtinTestServer, localhost, or url"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkPolicyTest, LegacyFormFillsPolicyFields) {
  NetworkPolicyInput input;
  auto& network = input.network.emplace();
  network.defaultPolicy = models::NetworkPolicy::allow;
  network.enforcementMode = models::NetworkEnforcementMode::both;
  network.allowLocalNetwork = true;
  network.allowedHosts = std::vector<std::string>{"a.example"};
  network.blockedHosts = std::vector<std::string>{"b.example"};
  network.proxy = wire::NetworkProxy{"http://[::1]:3128", std::nullopt, std::nullopt};

  models::ContainerPolicy policy;
  const auto form = parse_network_policy(policy, input);
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(*form, NetworkForm::legacy);
  EXPECT_TRUE(policy.network_section_present);
  EXPECT_TRUE(policy.network_fields_present);
  EXPECT_EQ(policy.default_network_policy, models::NetworkPolicy::allow);
  EXPECT_EQ(policy.network_enforcement_mode, models::NetworkEnforcementMode::both);
  EXPECT_TRUE(policy.allow_local_network);
  EXPECT_EQ(policy.allowed_hosts, std::vector<std::string>{"a.example"});
  EXPECT_EQ(policy.blocked_hosts, std::vector<std::string>{"b.example"});
  ASSERT_TRUE(policy.proxy.address.has_value());
  EXPECT_EQ(*policy.proxy.address, models::ProxyAddress::from_url("http://[::1]:3128", "[::1]", 3128));
  EXPECT_FALSE(policy.network_egress.has_value());
}

TEST(NetworkPolicyTest, LegacyProxyOnlyIsNotAFieldAndLocalhostFormIsReported) {
  // A url next to localhost is ignored.
  const auto input = legacy_proxy({"http://ignored:1", 8080, std::nullopt});
  models::ContainerPolicy policy;
  const auto form = parse_network_policy(policy, input);
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(*form, NetworkForm::legacy_localhost_proxy);
  EXPECT_TRUE(policy.network_section_present);
  EXPECT_FALSE(policy.network_fields_present);
  EXPECT_EQ(policy.proxy, (models::ProxyConfig{models::ProxyAddress{"127.0.0.1", std::nullopt, 8080}, false}));

  models::ContainerPolicy builtin;
  ASSERT_TRUE(parse_network_policy(builtin, legacy_proxy({std::nullopt, std::nullopt, true})).has_value());
  EXPECT_EQ(builtin.proxy, (models::ProxyConfig{models::ProxyAddress{"127.0.0.1", std::nullopt, 0}, true}));
}

TEST(NetworkPolicyTest, OlderSchemaWithoutNetworkKeepsDefaults) {
  models::ContainerPolicy policy;
  const auto form = parse_network_policy(policy, NetworkPolicyInput{});
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(*form, NetworkForm::directional_or_none);
  EXPECT_EQ(policy, models::ContainerPolicy{});
}

TEST(NetworkPolicyTest, StrictSchemaWithoutNetworkDeniesBothDirections) {
  models::ContainerPolicy policy;
  ASSERT_TRUE(parse_network_policy(policy, strict_input()).has_value());
  EXPECT_EQ(policy.network_egress, models::NetworkEgressPolicy{});
  EXPECT_EQ(policy.network_ingress, (models::NetworkIngressPolicy{NetworkAction::deny, NetworkAction::deny}));
  EXPECT_FALSE(policy.network_section_present);
  EXPECT_FALSE(policy.network_fields_present);
}

TEST(NetworkPolicyTest, StrictSchemaIgnoresBareRuntimeSectionAndBlankPeerNextToLegacyMembers) {
  NetworkPolicyInput input;
  input.strict_network_schema = true;
  input.network.emplace().blockedHosts = std::vector<std::string>{"x"};
  input.runtime_config = wire::RuntimeConfig{};
  input.process_container_network = wire::ProcessContainerNetwork{" \t"};
  models::ContainerPolicy policy;
  const auto form = parse_network_policy(policy, input);
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(*form, NetworkForm::legacy);
  EXPECT_FALSE(policy.allowed_proxy_peer.has_value());
}

TEST(NetworkPolicyTest, DirectionalRulesAreConverted) {
  wire::NetworkRule rule;
  rule.to = std::vector<wire::NetworkPeer>{{"10.0.0.0/8", std::vector<std::string>{"10.1.0.0/16"}}};
  rule.ports = std::vector<wire::NetworkPort>{{443, std::nullopt, std::nullopt},
                                              {1000, 2000, NetworkProtocol::udp},
                                              {std::nullopt, std::nullopt, NetworkProtocol::icmp}};
  auto input = with_egress_allow({rule});
  input.network->egress->default_value = NetworkAction::allow;
  input.network->ingress = wire::NetworkIngress{NetworkAction::allow, std::nullopt};

  models::ContainerPolicy policy;
  ASSERT_TRUE(parse_network_policy(policy, input).has_value());
  EXPECT_TRUE(policy.network_section_present);
  EXPECT_TRUE(policy.network_fields_present);
  ASSERT_TRUE(policy.network_egress.has_value());
  EXPECT_EQ(policy.network_egress->default_value, NetworkAction::allow);
  ASSERT_EQ(policy.network_egress->allow.size(), 1u);
  EXPECT_TRUE(policy.network_egress->deny.empty());
  const auto& converted = policy.network_egress->allow[0];
  ASSERT_TRUE(converted.to.has_value());
  EXPECT_EQ(support::net::to_string(support::net::Cidr{(*converted.to)[0].cidr.address, 8}), "10.0.0.0/8");
  EXPECT_EQ((*converted.to)[0].except.size(), 1u);
  EXPECT_EQ(converted.ports, (std::vector<models::NetworkPort>{{NetworkProtocol::any, 443, std::nullopt},
                                                               {NetworkProtocol::udp, 1000, 2000},
                                                               {NetworkProtocol::icmp, std::nullopt, std::nullopt}}));
  EXPECT_EQ(policy.network_ingress, (models::NetworkIngressPolicy{NetworkAction::allow, NetworkAction::deny}));
}

TEST(NetworkPolicyTest, RuntimeProxyLoopbackSpellingsPassAndWslcTakesAnyHost) {
  for (const char* url : {"http://127.0.0.1:3128", "http://[::1]:3128", "https://LOCALHOST:8443"}) {
    models::ContainerPolicy policy;
    const auto result = parse_network_policy(policy, with_runtime_proxy(url));
    ASSERT_TRUE(result.has_value()) << url << ": " << result.error().message;
    EXPECT_TRUE(policy.runtime_network_proxy);
    ASSERT_TRUE(policy.proxy.address.has_value());
    EXPECT_EQ(policy.proxy.address->url, url);
  }
  models::ContainerPolicy policy;
  auto input = with_runtime_proxy("http://proxy.corp:3128", ContainmentBackend::wslc);
  input.network.emplace().egress.emplace().default_value = NetworkAction::allow;
  ASSERT_TRUE(parse_network_policy(policy, input).has_value());
  EXPECT_EQ(policy.proxy.address->host, "proxy.corp");
}

TEST(NetworkPolicyTest, ProcessContainerProxyCombinationsThatPass) {
  struct Case {
    std::optional<NetworkAction> host_loopback;
    std::optional<std::string> peer;
  };
  for (const auto& c : {Case{NetworkAction::allow, std::nullopt}, Case{NetworkAction::deny, "S-1-15-2-1"},
                        Case{std::nullopt, "S-1-15-2-1"}}) {
    models::ContainerPolicy policy;
    const auto result =
        parse_network_policy(policy, process_container_proxy(NetworkAction::allow, c.host_loopback, c.peer));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(policy.allowed_proxy_peer, c.peer);
  }
  // Without peer and proxy there is nothing to check.
  models::ContainerPolicy policy;
  EXPECT_TRUE(parse_network_policy(policy, strict_input(ContainmentBackend::processcontainer)).has_value());
}

TEST(LoopbackTest, AnyAndCanonical) {
  struct Case {
    const char* host;
    bool any;
    bool canonical;
  };
  const Case cases[] = {
      {"localhost", true, true},       {"LocalHost", true, true},    {"127.0.0.1", true, true},
      {"127.1.2.3", true, false},      {"[::1]", true, true},        {"::1", true, true},
      {"[127.0.0.1]", true, true},     {"[[::1]]", false, false},    {"128.0.0.1", false, false},
      {"::2", false, false},           {"localhost.", false, false}, {"", false, false},
      {"0:0:0:0:0:0:0:1", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_is_any_loopback(c.host), c.any) << c.host;
    EXPECT_EQ(host_is_canonical_loopback(c.host), c.canonical) << c.host;
  }
}

}  // namespace
}  // namespace kost_common::network_parser
