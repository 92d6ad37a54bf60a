// What a successful read of the one-shot request holds: exactly what the text
// held, absent fields absent, aliases filling their main fields.

#include <gtest/gtest.h>

#include <string>

#include "contract/dev/one_shot.hpp"
#include "read_helpers.hpp"

namespace contract_dev_test {
namespace {

using namespace sarn_config_contract::dev;
using one_shot::Containment;
using one_shot::Request;

support::Result<Request, support::json::PathError> read_request(std::string_view text) {
  return support::json::read_document(text, one_shot::read_dev_one_shot_request);
}

TEST(OneShotValues, SmallestRequestLeavesEverythingElseAbsent) {
  auto r = read_request(R"({"version":"0.10.0-alpha","process":{"commandLine":"run"}})");
  ASSERT_TRUE(r) << r.error().error.display();
  EXPECT_EQ(r->process.command_line.str(), "run");
  EXPECT_FALSE(r->process.cwd || r->process.env || r->process.inherit_default_env || r->process.timeout);
  EXPECT_FALSE(r->schema || r->comment || r->container_id || r->containment || r->lifecycle || r->filesystem ||
               r->fallback || r->network || r->ui || r->process_container || r->lxc || r->seatbelt ||
               r->runtime_config || r->telemetry || r->test || r->windows_sandbox || r->wslc || r->hyperlight);
}

TEST(OneShotValues, AliasesFillTheirMainFields) {
  auto r = read_request(one_shot(R"("appContainer":{"leastPrivilege":true},"macos_sandbox":{"nestedPty":false})"));
  ASSERT_TRUE(r) << r.error().error.display();
  ASSERT_TRUE(r->process_container);
  EXPECT_EQ(r->process_container->least_privilege, true);
  ASSERT_TRUE(r->seatbelt);
  EXPECT_EQ(r->seatbelt->nested_pty, false);
}

TEST(OneShotValues, ContainmentSpellingsGiveTheirCodes) {
  const struct {
    const char* spelling;
    Containment value;
    int code;
  } cases[] = {
      {"process", Containment::Process, 0},
      {"processcontainer", Containment::ProcessContainer, 1},
      {"appcontainer", Containment::ProcessContainer, 1},
      {"lxc", Containment::Lxc, 2},
      {"bubblewrap", Containment::Bubblewrap, 3},
      {"seatbelt", Containment::Seatbelt, 4},
      {"macos_sandbox", Containment::Seatbelt, 4},
      {"vm", Containment::Vm, 5},
      {"windows_sandbox", Containment::WindowsSandbox, 6},
      {"microvm", Containment::Microvm, 7},
      {"hyperlight", Containment::Hyperlight, 8},
      {"wslc", Containment::Wslc, 9},
      {"isolation_session", Containment::IsolationSession, 10},
  };
  for (const auto& c : cases) {
    auto r = read_request(one_shot(std::string(R"("containment":")") + c.spelling + "\""));
    ASSERT_TRUE(r) << c.spelling << ": " << r.error().error.display();
    EXPECT_EQ(r->containment, c.value) << c.spelling;
    EXPECT_EQ(static_cast<int>(*r->containment), c.code) << c.spelling;
  }
}

TEST(OneShotValues, CommentTakesAnyValueNullIncluded) {
  for (const char* comment : {"null", "7", "[1,[2]]", R"({"a":{"b":null}})", R"("text")"}) {
    auto r = read_request(one_shot(std::string(R"("_comment":)") + comment));
    ASSERT_TRUE(r) << comment << ": " << r.error().error.display();
    EXPECT_TRUE(r->comment.has_value()) << comment;
  }
}

TEST(OneShotValues, ArrayFormWithPositionsZeroToSix) {
  auto r = read_request(R"(["schema", {"note": 1}, "0.10.0-alpha", "box", "lxc", [true], ["ls", "/tmp"]])");
  ASSERT_TRUE(r) << r.error().error.display();
  EXPECT_EQ(r->schema, "schema");
  EXPECT_EQ(r->container_id, "box");
  EXPECT_EQ(r->containment, Containment::Lxc);
  EXPECT_EQ(r->lifecycle->destroy_on_exit, true);
  EXPECT_FALSE(r->lifecycle->preserve_policy);
  EXPECT_EQ(r->process.command_line.str(), "ls");
  EXPECT_EQ(r->process.cwd, "/tmp");
  EXPECT_FALSE(r->filesystem);
  EXPECT_FALSE(r->hyperlight);
}

TEST(OneShotValues, ProcessFields) {
  auto r = read_request(R"({"version":"0.10.0-alpha","process":[" "]})");
  ASSERT_TRUE(r) << r.error().error.display();
  EXPECT_EQ(r->process.command_line.str(), " ");  // a blank is not empty
  EXPECT_FALSE(r->process.env);

  r = read_request(
      R"({"version":"0.10.0-alpha","process":{"commandLine":"x","env":[],"timeout":0,"inheritDefaultEnv":false}})");
  ASSERT_TRUE(r) << r.error().error.display();
  ASSERT_TRUE(r->process.env);  // empty, yet present
  EXPECT_TRUE(r->process.env->empty());
  EXPECT_EQ(r->process.timeout, 0u);
  EXPECT_EQ(r->process.inherit_default_env, false);
}

TEST(OneShotValues, EmptySectionsAreValidAndHoldNothing) {
  auto r = read_request(one_shot(R"("telemetry":[],"lifecycle":[],"processContainer":{},"fallback":{},"ui":[])"));
  ASSERT_TRUE(r) << r.error().error.display();
  ASSERT_TRUE(r->telemetry && r->lifecycle && r->process_container && r->fallback && r->ui);
  EXPECT_FALSE(r->telemetry->enabled);
  EXPECT_FALSE(r->process_container->capabilities);
  EXPECT_FALSE(r->ui->clipboard);
}

TEST(OneShotValues, NetworkRecords) {
  auto r = read_request(one_shot(R"("network":{
      "egress":{"default":"deny","allow":[],"deny":[{},{"to":[["10.0.0.0/8"],{"cidr":"::/0","except":["::1/128"]}],
                                                       "ports":[{},{"port":443,"endPort":65535,"protocol":"udp"}]}]},
      "ingress":[]})"));
  ASSERT_TRUE(r) << r.error().error.display();
  const auto& egress = *r->network->egress;
  EXPECT_EQ(egress.default_value, network::NetworkAction::Deny);
  ASSERT_TRUE(egress.allow);  // an empty list is not a left-out list
  EXPECT_TRUE(egress.allow->empty());
  ASSERT_EQ(egress.deny->size(), 2u);
  EXPECT_FALSE((*egress.deny)[0].to || (*egress.deny)[0].ports);
  const auto& rule = (*egress.deny)[1];
  ASSERT_EQ(rule.to->items().size(), 2u);
  EXPECT_EQ(rule.to->items()[0].cidr, "10.0.0.0/8");
  EXPECT_FALSE(rule.to->items()[0].except);
  EXPECT_EQ(rule.to->items()[1].except, std::vector<std::string>{"::1/128"});
  const auto& ports = rule.ports->items();
  EXPECT_FALSE(ports[0].port || ports[0].end_port || ports[0].protocol);
  EXPECT_EQ(ports[1].port->get(), 443);
  EXPECT_EQ(ports[1].end_port->get(), 65535);
  EXPECT_EQ(ports[1].protocol, network::NetworkProtocol::Udp);
  ASSERT_TRUE(r->network->ingress);
  EXPECT_FALSE(r->network->ingress->default_value || r->network->ingress->host_loopback);
}

TEST(OneShotValues, WslcAndExperimentalSections) {
  auto r = read_request(one_shot(R"("wslc":{"memoryMb":8589934592,"cpuCount":4294967295,
      "portMappings":[[8080,80],{"windowsPort":1,"containerPort":2,"protocol":"tcp"}]},
      "windowsSandbox":{"idleTimeoutMs":5,"idleTimeout":6},"hyperlight":{"runtime":"dotnet-jit"},"test":{"message":""})"));
  ASSERT_TRUE(r) << r.error().error.display();
  EXPECT_EQ(r->wslc->memory_mb, 8589934592u);
  EXPECT_EQ(r->wslc->cpu_count, 4294967295u);
  const auto& mappings = *r->wslc->port_mappings;
  ASSERT_EQ(mappings.size(), 2u);
  EXPECT_EQ(mappings[0].windows_port.get(), 8080);
  EXPECT_EQ(mappings[0].container_port.get(), 80);
  EXPECT_EQ(mappings[0].protocol, wslc::TransportProtocol::Tcp);  // left out: tcp
  EXPECT_EQ(r->windows_sandbox->idle_timeout_ms, 5u);
  EXPECT_EQ(r->windows_sandbox->idle_timeout, 6u);
  EXPECT_EQ(r->hyperlight->runtime, experimental::HyperlightRuntime::DotnetJit);
  EXPECT_EQ(r->test->message, "");
}

TEST(OneShotValues, CapabilitiesKeptAsWritten) {
  auto r =
      read_request(one_shot(R"("processContainer":{"capabilities":["InternetClient",""," learningModeLogging"]})"));
  ASSERT_TRUE(r) << r.error().error.display();
  const auto& caps = *r->process_container->capabilities;
  ASSERT_EQ(caps.size(), 3u);
  EXPECT_EQ(caps[0].str(), "InternetClient");
  EXPECT_EQ(caps[1].str(), "");
  EXPECT_EQ(caps[2].str(), " learningModeLogging");
}

}  // namespace
}  // namespace contract_dev_test
