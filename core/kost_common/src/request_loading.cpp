#include "kost_common/request_loading.hpp"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "contract/dev/request.hpp"
#include "contract/dev/state_aware/phase.hpp"
#include "contract/dev/state_aware/provision/containment.hpp"
#include "contract/registry.hpp"
#include "contract/v0_6_0_alpha/request.hpp"
#include "contract/v0_7_0_alpha/request.hpp"
#include "contract/v0_8_0_alpha/request.hpp"
#include "contract/v0_9_0_alpha/request.hpp"
#include "contract/v0_9_0_alpha/state_aware/phase.hpp"
#include "contract/v0_9_0_alpha/state_aware/provision/containment.hpp"
#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/config_contract_adapters/v0_6/request.hpp"
#include "kost_common/config_contract_adapters/v0_7/request.hpp"
#include "kost_common/config_contract_adapters/v0_8/request.hpp"
#include "kost_common/config_contract_adapters/v0_9/request.hpp"
#include "kost_common/config_deserialize_from_str.hpp"
#include "kost_common/config_parser.hpp"
#include "kost_common/input_decoding.hpp"
#include "kost_common/network_migration.hpp"
#include "support/json/document.hpp"

namespace kost_common::config_parser {
namespace {

namespace dev = sarn_config_contract::dev;
namespace v0_6 = sarn_config_contract::published::v0_6_0_alpha;
namespace v0_7 = sarn_config_contract::published::v0_7_0_alpha;
namespace v0_8 = sarn_config_contract::published::v0_8_0_alpha;
namespace v0_9 = sarn_config_contract::published::v0_9_0_alpha;
using sarn_config_contract::version::VersionProbeError;

constexpr std::string_view kLifecycleRefused = "expected a one-shot request, got a state-aware lifecycle request";

SarnError malformed(std::string message) { return SarnError(SarnErrorCode::MalformedRequest, std::move(message)); }

ParsedSarnRequest normalise_one_shot(CommonRequestIR common, Logger& logger) {
  auto normalised = normalize_common_request_ir(std::move(common), logger, true, false);
  if (!normalised) return std::move(normalised.error());
  return std::move(*normalised);
}

// What the loader needs of each family that knows one-shot requests only:
// its root reader and its adapter.
struct V0_6Family {
  static constexpr auto read_request = &v0_6::request::read_v0_6_request;
  static constexpr auto into_common_request_ir = &config_contract_adapters::v0_6::into_common_request_ir;
};

struct V0_7Family {
  static constexpr auto read_request = &v0_7::request::read_v0_7_request;
  static constexpr auto into_common_request_ir = &config_contract_adapters::v0_7::into_common_request_ir;
};

struct V0_8Family {
  static constexpr auto read_request = &v0_8::request::read_v0_8_request;
  static constexpr auto into_common_request_ir = &config_contract_adapters::v0_8::into_common_request_ir;
};

// No phase to probe and no check between reading and adapting; a reading
// failure is shown as the reader gives it, without a request label.
template <class Family>
ParsedSarnRequest finish_one_shot_family(auto request, Logger& logger) {
  return normalise_one_shot(Family::into_common_request_ir(std::move(request)), logger);
}

template <class Family>
ParsedSarnRequest parse_one_shot_family(std::string_view text, Logger& logger) {
  auto read = config_deserialize::from_str(text, Family::read_request);
  if (!read) return KostError::config_parse(read.error().display());
  return finish_one_shot_family<Family>(std::move(*read), logger);
}

// Reads the whole text as one request type; a failure names the type's
// label and, where one exists, how to migrate the offending network setting
// to the family's schema.
template <class RootReader>
auto read_request(std::string_view text, RootReader root, std::string_view label, bool one_shot,
                  std::string_view schema)
    -> support::Result<typename std::invoke_result_t<RootReader, support::json::Reader&>::value_type,
                       ParsedSarnRequest> {
  auto read = config_deserialize::from_str(text, root);
  if (read) return std::move(*read);
  const ConfigDeserializeError& error = read.error();
  std::string message = "Invalid " + std::string(label) + " request: " + error.display();
  std::optional<std::string_view> path;
  if (error.path) path = *error.path;
  if (auto hint = development_network_migration(label, path)) {
    message += "; schema " + std::string(schema) + " migration: " + *hint;
  }
  if (one_shot) return std::unexpected(ParsedSarnRequest(KostError::config_parse(std::move(message))));
  return std::unexpected(ParsedSarnRequest(malformed(std::move(message))));
}

// What the loader needs of each family with lifecycle requests: its schema
// name for migration hints, its readers, its one-shot check and its adapter.
// Provision requests differ in the containments a family knows, so each
// family dispatches those itself.
struct DevFamily {
  static constexpr std::string_view schema = "0.10";
  using OneShotRequest = dev::one_shot::Request;
  using ContractRequest = config_contract_adapters::dev::ContractRequest;
  using ProvisionRequest = config_contract_adapters::dev::ProvisionRequest;
  static constexpr auto probe_phase = &dev::state_aware::phase::probe_phase;
  static constexpr auto read_one_shot = &dev::one_shot::read_dev_one_shot_request;
  static constexpr auto validate_one_shot_request = &dev::request::validate_one_shot_request;
  static constexpr auto read_start = &dev::state_aware::start::read_dev_start_request;
  static constexpr auto read_exec = &dev::state_aware::exec::read_dev_exec_request;
  static constexpr auto read_stop = &dev::state_aware::stop::read_dev_stop_request;
  static constexpr auto read_deprovision = &dev::state_aware::deprovision::read_dev_deprovision_request;
  static constexpr auto adapt_request = &config_contract_adapters::dev::adapt_request;
  static ParsedSarnRequest parse_provision(std::string_view text, Logger& logger);
};

struct V0_9Family {
  static constexpr std::string_view schema = "0.9";
  using OneShotRequest = v0_9::one_shot::Request;
  using ContractRequest = config_contract_adapters::v0_9::ContractRequest;
  using ProvisionRequest = config_contract_adapters::v0_9::ProvisionRequest;
  static constexpr auto probe_phase = &v0_9::state_aware::phase::probe_phase;
  static constexpr auto read_one_shot = &v0_9::one_shot::read_v0_9_one_shot_request;
  static constexpr auto validate_one_shot_request = &v0_9::request::validate_one_shot_request;
  static constexpr auto read_start = &v0_9::state_aware::start::read_v0_9_start_request;
  static constexpr auto read_exec = &v0_9::state_aware::exec::read_v0_9_exec_request;
  static constexpr auto read_stop = &v0_9::state_aware::stop::read_v0_9_stop_request;
  static constexpr auto read_deprovision = &v0_9::state_aware::deprovision::read_v0_9_deprovision_request;
  static constexpr auto adapt_request = &config_contract_adapters::v0_9::adapt_request;
  static ParsedSarnRequest parse_provision(std::string_view text, Logger& logger);
};

// Adapts and normalises a read request of the family.
template <class Family>
ParsedSarnRequest adapt_and_normalise(typename Family::ContractRequest request, Logger& logger) {
  auto adapted = Family::adapt_request(std::move(request));
  if (!adapted) return malformed(adapted.error().display());
  if (auto* common = std::get_if<CommonRequestIR>(&*adapted)) return normalise_one_shot(std::move(*common), logger);
  auto normalised = normalize_state_aware(std::move(std::get<StateAwareInput>(*adapted)), logger);
  if (!normalised) return malformed(normalised.error().display());
  return std::move(*normalised);
}

// Reads a phase's request and wraps it as the family's ContractRequest.
template <class Family, class RootReader>
ParsedSarnRequest lifecycle(std::string_view text, Logger& logger, RootReader root, std::string_view label) {
  auto read = read_request(text, root, label, false, Family::schema);
  if (!read) return std::move(read.error());
  return adapt_and_normalise<Family>(typename Family::ContractRequest(std::move(*read)), logger);
}

// Reads a provision request of the probed containment.
template <class Family, class RootReader>
ParsedSarnRequest provision(std::string_view text, Logger& logger, RootReader root, std::string_view label) {
  auto read = read_request(text, root, label, false, Family::schema);
  if (!read) return std::move(read.error());
  return adapt_and_normalise<Family>(
      typename Family::ContractRequest(typename Family::ProvisionRequest(std::move(*read))), logger);
}

template <class Family>
ParsedSarnRequest finish_one_shot(typename Family::OneShotRequest request, Logger& logger) {
  if (auto checked = Family::validate_one_shot_request(request); !checked) {
    return KostError::config_parse(checked.error().display());
  }
  return adapt_and_normalise<Family>(std::make_unique<typename Family::OneShotRequest>(std::move(request)), logger);
}

template <class Family>
ParsedSarnRequest parse_one_shot(std::string_view text, Logger& logger) {
  auto read = read_request(text, Family::read_one_shot, "one-shot", true, Family::schema);
  if (!read) return std::move(read.error());
  return finish_one_shot<Family>(std::move(*read), logger);
}

// The containment probe's failure, in the loader's words; every family's
// probe fails the same way.
SarnError containment_probe_failure(const dev::state_aware::provision::containment::ContainmentProbeError& error) {
  if (auto* json = std::get_if<support::json::Error>(&error)) {
    return malformed("Invalid provision containment declaration: " + json->display());
  }
  return malformed("Unsupported containment for provision phase");
}

ParsedSarnRequest DevFamily::parse_provision(std::string_view text, Logger& logger) {
  namespace containment = dev::state_aware::provision::containment;
  namespace requests = dev::state_aware::provision;
  auto probed = containment::probe_containment(text);
  if (!probed) return containment_probe_failure(probed.error());
  switch (*probed) {
    case containment::ProvisionContainment::IsolationSession:
      return provision<DevFamily>(text, logger,
                                  requests::isolation_session::read_dev_isolation_session_provision_request,
                                  "IsolationSession provision");
    case containment::ProvisionContainment::WindowsSandbox:
      return provision<DevFamily>(text, logger, requests::windows_sandbox::read_dev_windows_sandbox_provision_request,
                                  "Windows Sandbox provision");
    case containment::ProvisionContainment::Wslc:
      break;
  }
  return provision<DevFamily>(text, logger, requests::wslc::read_dev_wslc_provision_request, "WSLC provision");
}

ParsedSarnRequest V0_9Family::parse_provision(std::string_view text, Logger& logger) {
  namespace containment = v0_9::state_aware::provision::containment;
  namespace requests = v0_9::state_aware::provision;
  auto probed = containment::probe_containment(text);
  if (!probed) return containment_probe_failure(probed.error());
  if (*probed == containment::ProvisionContainment::IsolationSession) {
    return provision<V0_9Family>(text, logger,
                                 requests::isolation_session::read_v0_9_isolation_session_provision_request,
                                 "IsolationSession provision");
  }
  return provision<V0_9Family>(text, logger, requests::wslc::read_v0_9_wslc_provision_request, "WSLC provision");
}

// The phase probe chooses the request type: none is a one-shot request.
template <class Family>
ParsedSarnRequest parse_family(std::string_view text, Logger& logger) {
  using dev::state_aware::phase::LifecyclePhase;
  auto probed = Family::probe_phase(text);
  if (!probed) {
    if (auto* json = std::get_if<support::json::Error>(&probed.error())) {
      return malformed("Invalid phase declaration: " + json->display());
    }
    return malformed("Unsupported phase");
  }
  if (!probed->has_value()) return parse_one_shot<Family>(text, logger);
  switch (**probed) {
    case LifecyclePhase::Provision:
      return Family::parse_provision(text, logger);
    case LifecyclePhase::Start:
      return lifecycle<Family>(text, logger, Family::read_start, "start");
    case LifecyclePhase::Exec:
      return lifecycle<Family>(text, logger, Family::read_exec, "exec");
    case LifecyclePhase::Stop:
      return lifecycle<Family>(text, logger, Family::read_stop, "stop");
    case LifecyclePhase::Deprovision:
      break;
  }
  return lifecycle<Family>(text, logger, Family::read_deprovision, "deprovision");
}

// The common request is read once. When the root object names its version
// early (peek_version) and that family's one-shot reader accepts the whole
// text, the probes could only agree: the text is well-formed JSON throughout,
// its one "version" member names this family and it has no "phase" member
// (no one-shot record knows one). A failed read leaves the text to the full
// road, which probes first and so words every failure as it always has.
template <class RootReader, class Finish>
std::optional<ParsedSarnRequest> read_once(std::string_view text, RootReader root, Finish finish) {
  auto read = support::json::read_document(text, root);
  if (!read) return std::nullopt;
  return finish(std::move(*read));
}

// What follows the read of a family's one-shot request.
template <class Family>
auto finish_with(Logger& logger) {
  return [&logger](auto request) -> ParsedSarnRequest {
    if constexpr (requires { Family::read_one_shot; }) {
      return finish_one_shot<Family>(std::move(request), logger);
    } else {
      return finish_one_shot_family<Family>(std::move(request), logger);
    }
  };
}

std::optional<ParsedSarnRequest> parse_one_shot_read_once(std::string_view text, Logger& logger) {
  const auto version = sarn_config_contract::version::peek_version(text);
  if (!version) return std::nullopt;
  switch (*version) {
    case models::contract_v0_6_0_alpha:
      return read_once(text, V0_6Family::read_request, finish_with<V0_6Family>(logger));
    case models::contract_v0_7_0_alpha:
      return read_once(text, V0_7Family::read_request, finish_with<V0_7Family>(logger));
    case models::contract_v0_8_0_alpha:
      return read_once(text, V0_8Family::read_request, finish_with<V0_8Family>(logger));
    case models::contract_v0_9_0_alpha:
      return read_once(text, V0_9Family::read_one_shot, finish_with<V0_9Family>(logger));
    default:
      return read_once(text, DevFamily::read_one_shot, finish_with<DevFamily>(logger));
  }
}

}  // namespace

KostError exact_version_error(const VersionProbeError& error) {
  if (auto* json = std::get_if<support::json::Error>(&error)) {
    return KostError::config_parse("Invalid version declaration: " + json->display());
  }
  std::string list;
  for (std::string_view version : sarn_config_contract::registry::SUPPORTED_VERSIONS) {
    if (!list.empty()) list += ", ";
    list += version;
  }
  return KostError::config_parse("Unsupported contract version. Registered versions are: " + list);
}

ParsedSarnRequest parse_exact_sarn_request_json(std::string_view text, Logger& logger) {
  if (auto read = parse_one_shot_read_once(text, logger)) return std::move(*read);
  auto version = sarn_config_contract::version::probe_version(text);
  if (!version) return exact_version_error(version.error());
  switch (*version) {
    case models::contract_v0_6_0_alpha:
      return parse_one_shot_family<V0_6Family>(text, logger);
    case models::contract_v0_7_0_alpha:
      return parse_one_shot_family<V0_7Family>(text, logger);
    case models::contract_v0_8_0_alpha:
      return parse_one_shot_family<V0_8Family>(text, logger);
    case models::contract_v0_9_0_alpha:
      return parse_family<V0_9Family>(text, logger);
    default:
      return parse_family<DevFamily>(text, logger);
  }
}

void log_one_shot_error(Logger& logger, const support::Result<models::ExecutionRequest, KostError>& result) {
  if (!result) logger.log_line(result.error().display());
}

support::Result<models::ExecutionRequest, KostError> load_one_shot_request(std::string_view source, Logger& logger,
                                                                           bool is_base64) {
  support::Result<models::ExecutionRequest, KostError> result =
      [&]() -> support::Result<models::ExecutionRequest, KostError> {
    auto text = decode_request_input_classified(source, is_base64);
    if (!text) return std::unexpected(KostError::config_parse(std::move(text.error())));
    ParsedSarnRequest parsed = parse_exact_sarn_request_json(*text, logger);
    if (auto* request = std::get_if<models::ExecutionRequest>(&parsed)) return std::move(*request);
    if (auto* error = std::get_if<KostError>(&parsed)) return std::unexpected(std::move(*error));
    if (auto* error = std::get_if<SarnError>(&parsed))
      return std::unexpected(KostError::config_parse(error->display()));
    return std::unexpected(KostError::config_parse(std::string(kLifecycleRefused)));
  }();
  log_one_shot_error(logger, result);
  return result;
}

}  // namespace kost_common::config_parser
