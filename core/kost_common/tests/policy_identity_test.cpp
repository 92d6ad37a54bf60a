#include "kost_common/policy_identity.hpp"

#include "kost_common/model_json.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/net/ip.hpp"

namespace kost_common::policy_identity {
namespace {

using models::ExecutionRequest;
using support::json::Object;
using support::json::Value;

// A strict-schema Seatbelt request with the defaults of a minimal request.
ExecutionRequest base_request() {
  ExecutionRequest request;
  request.backend = models::ContainmentBackend::seatbelt;
  request.script = "echo hi";
  request.strict_network_schema = true;
  request.default_env_rules = true;
  request.policy.network_egress = models::NetworkEgressPolicy{};
  request.policy.network_ingress = models::NetworkIngressPolicy{};
  request.seatbelt = models::SeatbeltConfig{};
  return request;
}

TEST(PolicyHashTest, GoldenCanonicalTextAndHash) {
  const std::string canonical = canonical_json(policy_projection(base_request()));
  EXPECT_EQ(canonical,
            R"({"containerId":"","containment":"seatbelt","experimentalEnabled":false,)"
            R"("lifecycle":{"destroy_on_exit":true,"preserve_policy":false},"lxc":{"distribution":"","release":""},)"
            R"("networkEnforcementCompatibility":"strict","policy":{"allow_local_network":false,"allowed_hosts":[],)"
            R"("allowed_proxy_peer":null,"base_process_ui":{"desktopSystemControl":false,"ime":false,)"
            R"("isolation":"container","systemSettings":"none"},"blocked_hosts":[],"capabilities":[],)"
            R"("capture_denials":null,"default_network_policy":"block","denied_paths":[],"enumerate_paths":[],)"
            R"("fallback":{"allow_dacl_mutation":true},"least_privilege_mode":false,)"
            R"("network_egress":{"allow":[],"default":"deny","deny":[]},"network_enforcement_mode":"capabilities",)"
            R"("network_ingress":{"default":"deny","host_loopback":"deny"},"readonly_paths":[],"readwrite_paths":[],)"
            R"("ui":{"clipboard":"none","disable":true,"injection":false}},)"
            R"("proxy":{"address":null,"builtinTestServer":false,"enabled":false,"port":null},"scriptTimeout":0,)"
            R"("seatbelt":{"extraMachLookups":[],"guiAccess":false,"keychainAccess":false,"launchMethod":"exec",)"
            R"("nestedPty":true,"profileOverride":null},"windowsSandbox":null,"workingDirectory":"","wslc":null})");
  // Digest computed independently over the text above.
  EXPECT_EQ(policy_hash(base_request()), "sha256:da1af4a4db9c1d680b36a7a7542f8278616b4c0f3a88db05d7c7107d98652439");
}

TEST(PolicyHashTest, KnownDigestsAndShape) {
  EXPECT_EQ(hash_canonical_json(""), "sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hash_canonical_json("abc"), "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string hash = policy_hash(ExecutionRequest{});
  EXPECT_EQ(hash.size(), 71u);
  EXPECT_EQ(hash.rfind("sha256:", 0), 0u);
  EXPECT_EQ(hash.find_first_not_of("0123456789abcdef", 7), std::string::npos);
}

TEST(PolicyHashTest, ProxyProjection) {
  ExecutionRequest request = base_request();
  EXPECT_EQ(canonical_json(*policy_projection(request).find("proxy")),
            R"({"address":null,"builtinTestServer":false,"enabled":false,"port":null})");
  request.policy.proxy = models::ProxyConfig{models::ProxyAddress{"127.0.0.1", std::nullopt, 0}, true};
  EXPECT_EQ(canonical_json(*policy_projection(request).find("proxy")),
            R"({"address":"127.0.0.1","builtinTestServer":true,"enabled":true,"port":0})");
}

TEST(PolicyHashTest, HyperlightKeyOnlyForHyperlightBackend) {
  ExecutionRequest request = base_request();
  request.hyperlight_runtime = models::HyperlightRuntime::python;
  EXPECT_EQ(policy_projection(request).find("hyperlight"), nullptr);
  request.backend = models::ContainmentBackend::hyperlight;
  const std::string text = canonical_json(policy_projection(request));
  EXPECT_NE(text.find(R"("experimentalEnabled":false,"hyperlight":{"runtime":"python"},"lifecycle":)"),
            std::string::npos);
  request.hyperlight_runtime.reset();
  EXPECT_EQ(canonical_json(*policy_projection(request).find("hyperlight")), R"({"runtime":"agent"})");
}

struct Mutation {
  const char* name;
  std::function<void(ExecutionRequest&)> apply;
};

TEST(PolicyHashTest, IncludedFieldsChangeTheHash) {
  const std::string base = policy_hash(base_request());
  const Mutation mutations[] = {
      {"backend", [](auto& r) { r.backend = models::ContainmentBackend::lxc; }},
      {"schema compatibility", [](auto& r) { r.strict_network_schema = false; }},
      {"container name", [](auto& r) { r.container_name = "box"; }},
      {"working directory", [](auto& r) { r.working_directory = "/w"; }},
      {"timeout", [](auto& r) { r.timeout_ms = 1; }},
      {"experimental", [](auto& r) { r.experimental = true; }},
      {"lifecycle", [](auto& r) { r.lifecycle.preserve_policy = true; }},
      {"lxc", [](auto& r) { r.lxc.release = "12"; }},
      {"seatbelt", [](auto& r) { r.seatbelt->keychainAccess = true; }},
      {"seatbelt absent", [](auto& r) { r.seatbelt.reset(); }},
      {"wslc", [](auto& r) { r.wslc = models::WslcConfig{}; }},
      {"windows sandbox", [](auto& r) { r.windows_sandbox = models::WindowsSandboxConfig{}; }},
      {"capabilities", [](auto& r) { r.policy.capabilities = {"internetClient"}; }},
      {"readwrite", [](auto& r) { r.policy.readwrite_paths = {"/tmp"}; }},
      {"readonly", [](auto& r) { r.policy.readonly_paths = {"/tmp"}; }},
      {"enumerate", [](auto& r) { r.policy.enumerate_paths = {"/tmp"}; }},
      {"denied", [](auto& r) { r.policy.denied_paths = {"/tmp"}; }},
      {"least privilege", [](auto& r) { r.policy.least_privilege_mode = true; }},
      {"fallback", [](auto& r) { r.policy.fallback.allow_dacl_mutation = false; }},
      {"default policy", [](auto& r) { r.policy.default_network_policy = models::NetworkPolicy::allow; }},
      {"enforcement", [](auto& r) { r.policy.network_enforcement_mode = models::NetworkEnforcementMode::both; }},
      {"local network", [](auto& r) { r.policy.allow_local_network = true; }},
      {"allowed hosts", [](auto& r) { r.policy.allowed_hosts = {"a"}; }},
      {"blocked hosts", [](auto& r) { r.policy.blocked_hosts = {"a"}; }},
      {"egress default", [](auto& r) { r.policy.network_egress->default_value = models::NetworkAction::allow; }},
      {"egress rule",
       [](auto& r) {
         models::NetworkRule rule;
         rule.to = std::vector<models::NetworkPeer>{{{*support::net::parse_ip("10.0.0.0"), 8}, {}}};
         r.policy.network_egress->deny.push_back(rule);
       }},
      {"ingress loopback", [](auto& r) { r.policy.network_ingress->host_loopback = models::NetworkAction::allow; }},
      {"ingress absent", [](auto& r) { r.policy.network_ingress.reset(); }},
      {"proxy peer", [](auto& r) { r.policy.allowed_proxy_peer = "peer"; }},
      {"ui", [](auto& r) { r.policy.ui.clipboard = models::ClipboardPolicy::all; }},
      {"base ui", [](auto& r) { r.policy.base_process_ui.isolation = "desktop"; }},
      {"capture denials", [](auto& r) { r.policy.capture_denials = models::CaptureDenialsConfig{}; }},
      {"proxy host",
       [](auto& r) {
         r.policy.proxy.address = models::ProxyAddress{"127.0.0.1", std::nullopt, 1};
       }},
  };
  for (const auto& m : mutations) {
    ExecutionRequest request = base_request();
    m.apply(request);
    EXPECT_NE(policy_hash(request), base) << m.name;
  }
}

TEST(PolicyHashTest, ExcludedFieldsLeaveTheHash) {
  const Mutation mutations[] = {
      {"script", [](auto& r) { r.script = "rm -rf /"; }},
      {"env", [](auto& r) { r.env = std::vector<std::string>{"A=1"}; }},
      {"inherit env", [](auto& r) { r.inherit_default_env = true; }},
      {"env rules", [](auto& r) { r.default_env_rules = false; }},
      {"contract version", [](auto& r) { r.contract_version = models::contract_v0_9_0_alpha; }},
      {"dry run", [](auto& r) { r.dry_run = true; }},
      {"testing features", [](auto& r) { r.allow_testing_features = true; }},
      {"test message", [](auto& r) { r.test_message = "hello"; }},
      {"telemetry",
       [](auto& r) {
         r.telemetry = models::TelemetryConfig{true, "seatbelt"};
       }},
      {"hyperlight runtime elsewhere", [](auto& r) { r.hyperlight_runtime = models::HyperlightRuntime::node; }},
      {"presence flags",
       [](auto& r) {
         r.policy.network_section_present = true;
         r.policy.network_fields_present = true;
         r.policy.runtime_network_proxy = true;
         r.policy.ui_present = true;
       }},
  };
  const std::string base = policy_hash(base_request());
  for (const auto& m : mutations) {
    ExecutionRequest request = base_request();
    m.apply(request);
    EXPECT_EQ(policy_hash(request), base) << m.name;
  }
}

TEST(PolicyHashTest, ProxyUrlSpellingAndCaptureOutputPathLeaveTheHash) {
  ExecutionRequest a = base_request();
  a.policy.proxy.address = models::ProxyAddress::from_url("http://localhost:3128", "localhost", 3128);
  ExecutionRequest b = base_request();
  b.policy.proxy.address = models::ProxyAddress::from_url("HTTP://user:pw@LOCALHOST:3128/", "localhost", 3128);
  EXPECT_EQ(policy_hash(a), policy_hash(b));

  ExecutionRequest c = base_request();
  c.policy.capture_denials = models::CaptureDenialsConfig{"/tmp/a.log", models::CaptureDenialsMode::block, false};
  ExecutionRequest d = c;
  d.policy.capture_denials->output_path = "/var/b.log";
  EXPECT_EQ(policy_hash(c), policy_hash(d));
  const std::string text = canonical_json(policy_projection(c));
  EXPECT_NE(text.find(R"("capture_denials":{"mode":"Block","retain_etl":false})"), std::string::npos);
  d.policy.capture_denials->mode = models::CaptureDenialsMode::allow;
  EXPECT_NE(policy_hash(c), policy_hash(d));
}

TEST(CanonicalJsonTest, KeyOrderDoesNotMatterAndStringsAreEscaped) {
  const Value a(Object{{"b", 1}, {"a", Object{{"y", true}, {"x", nullptr}}}, {"\xC3\xA9", "\x1f\"\\\n\xE2\x82\xAC"}});
  const Value b(Object{{"\xC3\xA9", "\x1f\"\\\n\xE2\x82\xAC"}, {"a", Object{{"x", nullptr}, {"y", true}}}, {"b", 1}});
  EXPECT_EQ(canonical_json(a), canonical_json(b));
  EXPECT_EQ(canonical_json(a),
            "{\"a\":{\"x\":null,\"y\":true},\"b\":1,\"\xC3\xA9\":\"\\u001f\\\"\\\\\\n\xE2\x82\xAC\"}");
  EXPECT_EQ(hash_canonical_json(canonical_json(a)), hash_canonical_json(canonical_json(b)));
}

TEST(CanonicalJsonTest, LargeObjectsAreSortedToo) {
  Object object;
  for (int i = 29; i >= 0; --i) object.insert_or_assign("k" + std::to_string(100 + i), i);
  const std::string text = canonical_json(Value(object));
  EXPECT_EQ(text.substr(0, 20), R"({"k100":0,"k101":1,")");
  EXPECT_EQ(text.substr(text.size() - 10), R"("k129":29})");
}

TEST(ModelJsonTest, SerialisedRecordsUseModelKeys) {
  models::WslcConfig wslc;
  wslc.cpu_count = 2;
  wslc.port_mappings = {{8080, 80, "tcp"}};
  EXPECT_EQ(canonical_json(models::to_json(wslc)),
            R"({"cpu_count":2,"gpu":false,"image":"alpine:latest","image_tar_path":null,"memory_mb":null,)"
            R"("port_mappings":[{"container_port":80,"protocol":"tcp","windows_port":8080}],"storage_path":null,)"
            R"("target_os":"linux"})");
  EXPECT_EQ(canonical_json(models::to_json(models::WindowsSandboxConfig{})),
            R"({"daemon_pipe_name":"kost-windows-sandbox","idle_timeout_ms":300000})");

  models::NetworkRule rule;
  rule.to = std::vector<models::NetworkPeer>{
      {{*support::net::parse_ip("fd00::"), 8}, {{*support::net::parse_ip("fd12::"), 16}}}};
  rule.ports = std::vector<models::NetworkPort>{{models::NetworkProtocol::tcp, 80, std::nullopt}};
  EXPECT_EQ(canonical_json(models::to_json(rule)), R"({"ports":[{"end_port":null,"port":80,"protocol":"tcp"}],)"
                                                   R"("to":[{"cidr":{"address":"fd00::","prefix_length":8},)"
                                                   R"("except":[{"address":"fd12::","prefix_length":16}]}]})");
  EXPECT_EQ(canonical_json(models::to_json(models::NetworkRule{})), R"({"ports":null,"to":null})");
}

}  // namespace
}  // namespace kost_common::policy_identity
