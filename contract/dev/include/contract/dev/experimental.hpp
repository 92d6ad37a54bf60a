#pragma once

// The experimental one-shot sections.

#include <cstdint>
#include <string>
#include <type_traits>

#include "contract/dev/primitives.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/record_reader.hpp"

namespace sarn_config_contract::dev::experimental {

using primitives::OptionalField;
using support::json::field;

enum class HyperlightRuntime { Agent, Python, PythonShell, Node, Bash, DotnetJit };
constexpr auto enum_table(std::type_identity<HyperlightRuntime>) {
  using R = HyperlightRuntime;
  return support::json::string_enum<R>("HyperlightRuntime", {{"agent", R::Agent},
                                                             {"python", R::Python},
                                                             {"python-shell", R::PythonShell},
                                                             {"node", R::Node},
                                                             {"bash", R::Bash},
                                                             {"dotnet-jit", R::DotnetJit}});
}

struct TestFeature {
  OptionalField<std::string> message;
};
constexpr auto record_table(std::type_identity<TestFeature>) {
  return support::json::record<TestFeature>("TestFeature", field<&TestFeature::message>("message"));
}

// "idleTimeoutMs" and "idleTimeout" are two fields, not two spellings of one.
struct OneShotWindowsSandbox {
  OptionalField<std::uint32_t> idle_timeout_ms;
  OptionalField<std::uint32_t> idle_timeout;
  OptionalField<std::string> daemon_pipe_name;
};
constexpr auto record_table(std::type_identity<OneShotWindowsSandbox>) {
  return support::json::record<OneShotWindowsSandbox>(
      "OneShotWindowsSandbox", field<&OneShotWindowsSandbox::idle_timeout_ms>("idleTimeoutMs"),
      field<&OneShotWindowsSandbox::idle_timeout>("idleTimeout"),
      field<&OneShotWindowsSandbox::daemon_pipe_name>("daemonPipeName"));
}

struct OneShotHyperlight {
  OptionalField<HyperlightRuntime> runtime;
};
constexpr auto record_table(std::type_identity<OneShotHyperlight>) {
  return support::json::record<OneShotHyperlight>("OneShotHyperlight", field<&OneShotHyperlight::runtime>("runtime"));
}

}  // namespace sarn_config_contract::dev::experimental
