// Whole profile texts for requests that together switch on every section.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fake_file_query.hpp"
#include "seatbelt_common/profile_builder.hpp"
#include "test_support/files.hpp"

namespace {

using kost_common::models::ClipboardPolicy;
using kost_common::models::ExecutionRequest;
using kost_common::models::NetworkAction;
using kost_common::models::NetworkEgressPolicy;
using kost_common::models::NetworkIngressPolicy;
using kost_common::models::NetworkPolicy;
using kost_common::models::ProxyAddress;
using kost_common::models::SeatbeltConfig;
using seatbelt_common::profile_builder::build_profile_with_proxy;
using seatbelt_common::profile_builder::BuildEnvironment;
using seatbelt_test::FakeFileQuery;

const std::string kGoldenDir = PROJECT_SOURCE_DIR "/backends/seatbelt/common/tests/golden/";

using test_support::read_file;

struct GoldenCase {
  const char* name;
  ExecutionRequest request;
  std::optional<ProxyAddress> proxy;
  bool developer_link = false;
};

// Defaults: block, no paths, UI disabled, clipboard none, injection false.
ExecutionRequest minimal() { return ExecutionRequest{}; }

// The same with synthetic input allowed: no section beyond the clipboard.
ExecutionRequest minimal_with_injection() {
  ExecutionRequest request;
  request.policy.ui.injection = true;
  return request;
}

// Paths of every kind, outbound allowed with a host list, ingress allowed
// with host loopback closed, UI on with clipboard and injection.
ExecutionRequest paths_and_open_network() {
  ExecutionRequest request;
  auto& policy = request.policy;
  policy.readwrite_paths = {"/Users/u/proj", "/tmp/work", "/Users/u/shared"};
  policy.readonly_paths = {"~/ref", "/Users/u/proj/docs", "/Users/u/shared"};
  policy.denied_paths = {"/Users/u/proj/secret", "/etc/ssh"};
  policy.default_network_policy = NetworkPolicy::allow;
  policy.allowed_hosts = {"example.com"};
  policy.network_ingress = NetworkIngressPolicy{NetworkAction::allow, NetworkAction::deny};
  policy.ui.disable = false;
  policy.ui.clipboard = ClipboardPolicy::read;
  policy.ui.injection = true;
  return request;
}

// Blocked outbound through the loopback test proxy, host loopback opened,
// nested pty, Keychain and extra Mach services.
ExecutionRequest proxy_keychain_and_mach() {
  ExecutionRequest request;
  auto& policy = request.policy;
  policy.network_egress = NetworkEgressPolicy{};
  policy.network_ingress = NetworkIngressPolicy{NetworkAction::deny, NetworkAction::allow};
  policy.allowed_hosts = {"example.com"};
  policy.proxy.builtin_test_server = true;
  SeatbeltConfig seatbelt;
  seatbelt.keychainAccess = true;
  seatbelt.extraMachLookups = {"com.example.agent", "odd\"name\\x"};
  request.seatbelt = seatbelt;
  return request;
}

// A GUI application: the guiAccess grants replace the nested-pty section;
// local inbound through the legacy switch.
ExecutionRequest gui_application() {
  ExecutionRequest request;
  auto& policy = request.policy;
  policy.default_network_policy = NetworkPolicy::allow;
  policy.allow_local_network = true;
  policy.ui.disable = false;
  policy.ui.clipboard = ClipboardPolicy::all;
  SeatbeltConfig seatbelt;
  seatbelt.guiAccess = true;
  seatbelt.nestedPty = true;
  request.seatbelt = seatbelt;
  return request;
}

// A remote proxy under a blocked default fails closed; a denied path alone.
ExecutionRequest remote_proxy_and_denied_path() {
  ExecutionRequest request;
  request.policy.denied_paths = {"/home/u/.ssh"};
  SeatbeltConfig seatbelt;
  seatbelt.nestedPty = false;
  request.seatbelt = seatbelt;
  return request;
}

class ProfileGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(ProfileGolden, MatchesTheWholeText) {
  const GoldenCase& c = GetParam();
  FakeFileQuery files;
  if (c.developer_link) {
    files.trusted_system_tree();
    files.link("/private/var/db/xcode_select_link", "/Applications/Xcode.app/Contents/Developer");
    files.directory("/Applications/Xcode.app/Contents/Developer");
  }
  const BuildEnvironment environment{std::string("/Users/u"), &files};
  const auto profile = build_profile_with_proxy(c.request, c.proxy, environment);
  ASSERT_TRUE(profile) << profile.error();

  const std::string path = kGoldenDir + c.name + ".sb";
  if (std::getenv("SEATBELT_WRITE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << *profile;
  EXPECT_EQ(*profile, read_file(path)) << "golden file " << path;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ProfileGolden,
    testing::Values(GoldenCase{"minimal", minimal(), std::nullopt, false},
                    GoldenCase{"minimal_with_developer_dir", minimal_with_injection(), std::nullopt, true},
                    GoldenCase{"paths_and_open_network", paths_and_open_network(), std::nullopt, false},
                    GoldenCase{"proxy_keychain_and_mach", proxy_keychain_and_mach(),
                               ProxyAddress{"127.0.0.1", std::nullopt, 40123}, false},
                    GoldenCase{"gui_application", gui_application(), std::nullopt, false},
                    GoldenCase{"remote_proxy_and_denied_path", remote_proxy_and_denied_path(),
                               ProxyAddress{"proxy.example.com", "http://proxy.example.com:3128", 3128}, false}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
