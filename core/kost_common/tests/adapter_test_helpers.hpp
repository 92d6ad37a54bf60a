#pragma once

// Shared helpers of the contract adapter tests: read a request with its
// family's own reader, adapt a lifecycle request, and check that a common
// part holds nothing but what every lifecycle request may carry.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "kost_common/common_request_ir.hpp"
#include "kost_common/model_enums.hpp"
#include "kost_common/state_aware_input.hpp"
#include "kost_common/wire.hpp"
#include "support/json/document.hpp"

namespace adapter_test {

// Reads a request text with the family's own reader, so the adapters see
// what loading gives them.
template <class Root>
auto read(const std::string& text, Root root) {
  auto read = support::json::read_document(text, root);
  EXPECT_TRUE(read) << text;
  return std::move(*read);
}

// Adapts a lifecycle request with the family's `adapt_request`.
template <class Adapt, class Request>
kost_common::StateAwareInput adapt(Adapt adapt_request, Request request) {
  auto adapted = adapt_request(std::move(request));
  EXPECT_TRUE(adapted) << adapted.error().display();
  return std::get<kost_common::StateAwareInput>(std::move(*adapted));
}

// No section of a common part but the shared ones is present, and the
// family's fixed values are set.
inline void expect_only_shared_sections(const kost_common::common_request_ir::CommonRequestIR& common,
                                        kost_common::models::ContractVersion version) {
  EXPECT_FALSE(common.containment);
  EXPECT_FALSE(common.sandbox_id);
  EXPECT_FALSE(common.container_id);
  EXPECT_EQ(common.phase, kost_common::common_request_ir::IrPhase::one_shot);
  EXPECT_FALSE(common.process_container || common.lxc || common.seatbelt || common.test || common.windows_sandbox ||
               common.wslc || common.hyperlight || common.lifecycle || common.fallback || common.ui);
  EXPECT_EQ(common.contract_version, version);
  EXPECT_TRUE(common.strict_network_schema);
  EXPECT_TRUE(common.default_env_rules);
}

// The isolation session's fixed network: everything open, nothing else.
inline void expect_fixed_open_network(const std::optional<kost_common::wire::Network>& network) {
  using kost_common::models::NetworkAction;
  ASSERT_TRUE(network && network->egress && network->ingress);
  EXPECT_EQ(network->egress->default_value, NetworkAction::allow);
  EXPECT_FALSE(network->egress->allow || network->egress->deny);
  EXPECT_EQ(network->ingress->default_value, NetworkAction::allow);
  EXPECT_EQ(network->ingress->hostLoopback, NetworkAction::allow);
  EXPECT_FALSE(network->defaultPolicy || network->enforcementMode || network->allowedHosts || network->blockedHosts ||
               network->allowLocalNetwork || network->proxy);
}

}  // namespace adapter_test
