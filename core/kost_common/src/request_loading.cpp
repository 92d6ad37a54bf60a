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
#include "kost_common/config_contract_adapters/dev/request.hpp"
#include "kost_common/config_deserialize_from_str.hpp"
#include "kost_common/config_parser.hpp"
#include "kost_common/input_decoding.hpp"
#include "kost_common/network_migration.hpp"

namespace kost_common::config_parser {
namespace {

namespace dev = sarn_config_contract::dev;
namespace adapters = config_contract_adapters::dev;
using sarn_config_contract::version::UnrecognisedVersion;
using sarn_config_contract::version::VersionProbeError;

constexpr std::string_view kLifecycleRefused = "expected a one-shot request, got a state-aware lifecycle request";

SarnError malformed(std::string message) { return SarnError(SarnErrorCode::MalformedRequest, std::move(message)); }

// The families before 0.10.0-alpha are read by their own readers and
// adapters; until those are built here their requests are answered as
// requests of an unregistered version.
ParsedSarnRequest parse_legacy_one_shot(std::size_t /*version*/, std::string_view /*text*/, Logger& /*logger*/) {
  return exact_version_error(UnrecognisedVersion{});
}

ParsedSarnRequest parse_v0_9(std::string_view /*text*/, Logger& /*logger*/) {
  return exact_version_error(UnrecognisedVersion{});
}

// The schema name used in migration hints of this family.
constexpr std::string_view kDevSchema = "0.10";

// Reads the whole text as one request type; a failure names the type's
// label and, where one exists, how to migrate the offending network setting.
template <class RootReader>
auto read_request(std::string_view text, RootReader root, std::string_view label, bool one_shot)
    -> support::Result<typename std::invoke_result_t<RootReader, support::json::Reader&>::value_type,
                       ParsedSarnRequest> {
  auto read = config_deserialize::from_str(text, root);
  if (read) return std::move(*read);
  const ConfigDeserializeError& error = read.error();
  std::string message = "Invalid " + std::string(label) + " request: " + error.display();
  std::optional<std::string_view> path;
  if (error.path) path = *error.path;
  if (auto hint = development_network_migration(label, path)) {
    message += "; schema " + std::string(kDevSchema) + " migration: " + *hint;
  }
  if (one_shot) return std::unexpected(ParsedSarnRequest(KostError::config_parse(std::move(message))));
  return std::unexpected(ParsedSarnRequest(malformed(std::move(message))));
}

// Adapts and normalises a read request of this family.
ParsedSarnRequest adapt_and_normalise(adapters::ContractRequest request, Logger& logger) {
  auto adapted = adapters::adapt_request(std::move(request));
  if (!adapted) return malformed(adapted.error().display());
  if (auto* common = std::get_if<CommonRequestIR>(&*adapted)) {
    auto normalised = normalize_common_request_ir(std::move(*common), logger, true, false);
    if (!normalised) return std::move(normalised.error());
    return std::move(*normalised);
  }
  auto normalised = normalize_state_aware(std::move(std::get<StateAwareInput>(*adapted)), logger);
  if (!normalised) return malformed(normalised.error().display());
  return std::move(*normalised);
}

template <class RootReader, class Wrap>
ParsedSarnRequest lifecycle(std::string_view text, Logger& logger, RootReader root, std::string_view label,
                            Wrap wrap) {
  auto read = read_request(text, root, label, false);
  if (!read) return std::move(read.error());
  return adapt_and_normalise(wrap(std::move(*read)), logger);
}

ParsedSarnRequest parse_dev_one_shot(std::string_view text, Logger& logger) {
  auto read = read_request(text, dev::one_shot::read_dev_one_shot_request, "one-shot", true);
  if (!read) return std::move(read.error());
  if (auto checked = dev::request::validate_one_shot_request(*read); !checked) {
    return KostError::config_parse(checked.error().display());
  }
  return adapt_and_normalise(std::make_unique<dev::one_shot::Request>(std::move(*read)), logger);
}

ParsedSarnRequest parse_dev_provision(std::string_view text, Logger& logger) {
  namespace containment = dev::state_aware::provision::containment;
  namespace provision = dev::state_aware::provision;
  auto probed = containment::probe_containment(text);
  if (!probed) {
    if (auto* json = std::get_if<support::json::Error>(&probed.error())) {
      return malformed("Invalid provision containment declaration: " + json->display());
    }
    return malformed("Unsupported containment for provision phase");
  }
  const auto as_provision = [](auto request) { return adapters::ContractRequest(adapters::ProvisionRequest(std::move(request))); };
  switch (*probed) {
    case containment::ProvisionContainment::IsolationSession:
      return lifecycle(text, logger, provision::isolation_session::read_dev_isolation_session_provision_request,
                       "IsolationSession provision", as_provision);
    case containment::ProvisionContainment::WindowsSandbox:
      return lifecycle(text, logger, provision::windows_sandbox::read_dev_windows_sandbox_provision_request,
                       "Windows Sandbox provision", as_provision);
    case containment::ProvisionContainment::Wslc:
      break;
  }
  return lifecycle(text, logger, provision::wslc::read_dev_wslc_provision_request, "WSLC provision", as_provision);
}

ParsedSarnRequest parse_dev(std::string_view text, Logger& logger) {
  namespace phase = dev::state_aware::phase;
  auto probed = phase::probe_phase(text);
  if (!probed) {
    if (auto* json = std::get_if<support::json::Error>(&probed.error())) {
      return malformed("Invalid phase declaration: " + json->display());
    }
    return malformed("Unsupported phase");
  }
  if (!probed->has_value()) return parse_dev_one_shot(text, logger);

  const auto as_request = [](auto request) { return adapters::ContractRequest(std::move(request)); };
  switch (**probed) {
    case phase::LifecyclePhase::Provision:
      return parse_dev_provision(text, logger);
    case phase::LifecyclePhase::Start:
      return lifecycle(text, logger, dev::state_aware::start::read_dev_start_request, "start", as_request);
    case phase::LifecyclePhase::Exec:
      return lifecycle(text, logger, dev::state_aware::exec::read_dev_exec_request, "exec", as_request);
    case phase::LifecyclePhase::Stop:
      return lifecycle(text, logger, dev::state_aware::stop::read_dev_stop_request, "stop", as_request);
    case phase::LifecyclePhase::Deprovision:
      break;
  }
  return lifecycle(text, logger, dev::state_aware::deprovision::read_dev_deprovision_request, "deprovision",
                   as_request);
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
  auto version = sarn_config_contract::version::probe_version(text);
  if (!version) return exact_version_error(version.error());
  switch (*version) {
    case models::contract_v0_6_0_alpha:
    case models::contract_v0_7_0_alpha:
    case models::contract_v0_8_0_alpha:
      return parse_legacy_one_shot(*version, text, logger);
    case models::contract_v0_9_0_alpha:
      return parse_v0_9(text, logger);
    default:
      return parse_dev(text, logger);
  }
}

void log_one_shot_error(Logger& logger, const support::Result<models::ExecutionRequest, KostError>& result) {
  if (!result) logger.log_line(result.error().display());
}

support::Result<models::ExecutionRequest, KostError> load_one_shot_request(std::string_view source, Logger& logger,
                                                                           bool is_base64) {
  support::Result<models::ExecutionRequest, KostError> result = [&]() -> support::Result<models::ExecutionRequest, KostError> {
    auto text = decode_request_input_classified(source, is_base64);
    if (!text) return std::unexpected(KostError::config_parse(std::move(text.error())));
    ParsedSarnRequest parsed = parse_exact_sarn_request_json(*text, logger);
    if (auto* request = std::get_if<models::ExecutionRequest>(&parsed)) return std::move(*request);
    if (auto* error = std::get_if<KostError>(&parsed)) return std::unexpected(std::move(*error));
    if (auto* error = std::get_if<SarnError>(&parsed)) return std::unexpected(KostError::config_parse(error->display()));
    return std::unexpected(KostError::config_parse(std::string(kLifecycleRefused)));
  }();
  log_one_shot_error(logger, result);
  return result;
}

}  // namespace kost_common::config_parser
