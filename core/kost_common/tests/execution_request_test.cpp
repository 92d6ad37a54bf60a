#include "kost_common/execution_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/net/cidr.hpp"

namespace kost_common::models {
namespace {

NetworkCidr cidr(const std::string& text) {
  // Host bits are allowed here so that tests can build non-network CIDRs.
  const auto slash = text.find('/');
  const auto address = support::net::parse_ip(text.substr(0, slash));
  EXPECT_TRUE(address.has_value()) << text;
  return NetworkCidr{*address, static_cast<std::uint8_t>(std::stoi(text.substr(slash + 1)))};
}

TEST(ProxyAddressTest, ToUrlBracketsOnlyIpv6Hosts) {
  EXPECT_EQ((ProxyAddress{"::1", std::nullopt, 8080}.to_url()), "http://[::1]:8080");
  EXPECT_EQ((ProxyAddress{"127.0.0.1", std::nullopt, 3128}.to_url()), "http://127.0.0.1:3128");
  EXPECT_EQ((ProxyAddress{"proxy.local", std::nullopt, 1}.to_url()), "http://proxy.local:1");
}

TEST(ProxyAddressTest, ToUrlReturnsStoredUrlByteForByte) {
  const auto address = ProxyAddress::from_url("HTTP://u:p@Other.Example:9/x", "other.example", 9);
  EXPECT_EQ(address.to_url(), "HTTP://u:p@Other.Example:9/x");
  EXPECT_EQ(address.host, "other.example");
  EXPECT_EQ(address.port, 9);
}

TEST(NetworkCidrTest, ContainsCidr) {
  struct Case {
    const char* outer;
    const char* inner;
    bool expected;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.1.0.0/16", true},
      {"10.0.0.0/8", "10.0.0.0/8", true},
      {"10.1.0.0/16", "10.0.0.0/8", false},
      {"10.0.0.0/8", "11.0.0.0/16", false},
      {"0.0.0.0/0", "192.168.1.1/32", true},
      {"10.0.0.0/8", "::/0", false},
      {"::/0", "10.0.0.0/8", false},
      {"fd00::/8", "fd12:3456::/32", true},
      {"fd00::/8", "fe00::/16", false},
      {"10.0.0.1/8", "10.0.0.1/32", false},  // host bits set: contains nothing
      {"10.0.0.1/8", "10.0.0.1/8", false},
      {"10.0.0.0/8", "10.0.0.1/8", true},  // the inner network 10.0.0.0/8 is inside
      {"10.0.0.0/8", "10.1.2.3/16", true},
      {"10.0.0.0/8", "11.0.0.1/16", false},
      {"10.0.0.0/8", "10.0.0.0/33", false},   // an inner prefix beyond the width names no network
      {"10.0.0.0/33", "10.0.0.0/33", false},  // prefix beyond the family's width
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cidr(c.outer).contains_cidr(cidr(c.inner)), c.expected) << c.outer << " contains " << c.inner;
  }
}

TEST(ModelTextsTest, BackendAndEnumTexts) {
  const char* backends[] = {
      "processcontainer",  "wslc",     "lxc",       "vm", "microvm", "hyperlight", "windows_sandbox",
      "isolation_session", "seatbelt", "bubblewrap"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(to_text(static_cast<ContainmentBackend>(i)), backends[i]);
  EXPECT_EQ(to_text(CaptureDenialsMode::block), "Block");
  EXPECT_EQ(to_text(CaptureDenialsMode::allow), "Allow");
  EXPECT_EQ(to_text(HyperlightRuntime::python_shell), "python-shell");
  EXPECT_EQ(to_text(HyperlightRuntime::dotnet_jit), "dotnet-jit");
  EXPECT_EQ(contract_version_text(contract_v0_6_0_alpha), "0.6.0-alpha");
  EXPECT_EQ(contract_version_text(contract_v0_10_0_alpha), "0.10.0-alpha");
  EXPECT_EQ(common_request_ir::to_text(common_request_ir::IrContainment::isolation_session), "isolation_session");
}

TEST(ContainerPolicyTest, FreshPolicyDefaults) {
  const ContainerPolicy policy;
  EXPECT_FALSE(policy.least_privilege_mode);
  EXPECT_TRUE(policy.fallback.allow_dacl_mutation);
  EXPECT_EQ(policy.default_network_policy, NetworkPolicy::block);
  EXPECT_EQ(policy.network_enforcement_mode, NetworkEnforcementMode::capabilities);
  EXPECT_EQ(policy.ui, (UiPolicy{true, ClipboardPolicy::none, false}));
  EXPECT_EQ(policy.base_process_ui, (BaseProcessUiConfig{"container", false, "none", false}));
  EXPECT_FALSE(policy.proxy.address.has_value());
  EXPECT_FALSE(policy.proxy.builtin_test_server);
  EXPECT_FALSE(policy.network_egress || policy.network_ingress || policy.allowed_proxy_peer || policy.capture_denials);
}

}  // namespace
}  // namespace kost_common::models
