#pragma once

// The provision request of an isolation session. Its network section holds
// nothing: every value in it can only be "allow", so the request always states
// the same open policy in full.

#include <string>
#include <type_traits>

#include "contract/dev/primitives.hpp"
#include "contract/dev/stable.hpp"
#include "contract/dev/state_aware/phase_markers.hpp"
#include "contract/dev/version.hpp"
#include "support/json/enum_reader.hpp"
#include "support/json/path.hpp"
#include "support/json/reader.hpp"
#include "support/json/record_reader.hpp"
#include "support/json/value.hpp"
#include "support/result.hpp"

namespace sarn_config_contract::dev::state_aware::provision::isolation_session {

using primitives::OptionalField;
using support::json::field;

enum class IsolationSessionContainment { IsolationSession };
constexpr auto enum_table(std::type_identity<IsolationSessionContainment>) {
  return support::json::string_marker(IsolationSessionContainment::IsolationSession, "isolation_session");
}

enum class IsolationSessionNetworkAllow { Allow };
constexpr auto enum_table(std::type_identity<IsolationSessionNetworkAllow>) {
  return support::json::string_marker(IsolationSessionNetworkAllow::Allow, "allow");
}

// (`default` is a reserved word, so that key's member is `default_value`.)
struct IsolationSessionNetworkEgress {
  IsolationSessionNetworkAllow default_value = IsolationSessionNetworkAllow::Allow;
};
constexpr auto record_table(std::type_identity<IsolationSessionNetworkEgress>) {
  return support::json::record<IsolationSessionNetworkEgress>(
      "IsolationSessionNetworkEgress", field<&IsolationSessionNetworkEgress::default_value>("default").required());
}

struct IsolationSessionNetworkIngress {
  IsolationSessionNetworkAllow default_value = IsolationSessionNetworkAllow::Allow;
  IsolationSessionNetworkAllow host_loopback = IsolationSessionNetworkAllow::Allow;
};
constexpr auto record_table(std::type_identity<IsolationSessionNetworkIngress>) {
  return support::json::record<IsolationSessionNetworkIngress>(
      "IsolationSessionNetworkIngress", field<&IsolationSessionNetworkIngress::default_value>("default").required(),
      field<&IsolationSessionNetworkIngress::host_loopback>("hostLoopback").required());
}

struct IsolationSessionNetwork {
  IsolationSessionNetworkEgress egress;
  IsolationSessionNetworkIngress ingress;
};
constexpr auto record_table(std::type_identity<IsolationSessionNetwork>) {
  return support::json::record<IsolationSessionNetwork>("IsolationSessionNetwork",
                                                        field<&IsolationSessionNetwork::egress>("egress").required(),
                                                        field<&IsolationSessionNetwork::ingress>("ingress").required());
}

struct IsolationSessionProvision {
  OptionalField<std::string> app_id;
};
constexpr auto record_table(std::type_identity<IsolationSessionProvision>) {
  return support::json::record<IsolationSessionProvision>("IsolationSessionProvision",
                                                          field<&IsolationSessionProvision::app_id>("appId"));
}

struct StateAwareIsolationSession {
  OptionalField<IsolationSessionProvision> provision;
};
constexpr auto record_table(std::type_identity<StateAwareIsolationSession>) {
  return support::json::record<StateAwareIsolationSession>("StateAwareIsolationSession",
                                                           field<&StateAwareIsolationSession::provision>("provision"));
}

// `$schema` is held as `schema`, `_comment` as `comment`; `version`, `phase`
// and `containment` hold nothing but their markers. The request is the same
// in every family that has it but for the version it names.
template <class VersionMarker>
struct BasicIsolationSessionProvisionRequest {
  OptionalField<std::string> schema;
  OptionalField<support::json::Value> comment;
  VersionMarker version{};
  ProvisionPhase phase = ProvisionPhase::Provision;
  IsolationSessionContainment containment = IsolationSessionContainment::IsolationSession;
  IsolationSessionNetwork network;
  OptionalField<stable::Telemetry> telemetry;
  OptionalField<StateAwareIsolationSession> isolation_session;
};
template <class VersionMarker>
constexpr auto record_table(std::type_identity<BasicIsolationSessionProvisionRequest<VersionMarker>>) {
  using R = BasicIsolationSessionProvisionRequest<VersionMarker>;
  return support::json::record<R>(
      "IsolationSessionProvisionRequest", field<&R::schema>("$schema"), field<&R::comment>("_comment"),
      field<&R::version>("version").required(), field<&R::phase>("phase").required(),
      field<&R::containment>("containment").required(), field<&R::network>("network").required(),
      field<&R::telemetry>("telemetry"), field<&R::isolation_session>("isolationSession"));
}

using IsolationSessionProvisionRequest = BasicIsolationSessionProvisionRequest<Version>;

support::Result<IsolationSessionProvisionRequest, support::json::PathError>
read_dev_isolation_session_provision_request(support::json::Reader& reader);

}  // namespace sarn_config_contract::dev::state_aware::provision::isolation_session
