#include "kost_common/policy_identity.hpp"

#include <array>
#include <cstdint>

#include "kost_common/model_json.hpp"
#include "kost_common/sha256.hpp"
#include "support/json/writer.hpp"

namespace kost_common::policy_identity {

namespace {

using support::json::Object;
using support::json::Value;

template <class T>
Value optional_record(const std::optional<T>& value) {
  return value ? models::to_json(*value) : Value(nullptr);
}

Value projected_policy(const models::ContainerPolicy& policy) {
  Value value = models::to_json(policy);
  // Where denials are written does not shape the sandbox.
  if (Value* capture = value.as_object().find("capture_denials"); capture && capture->is_object()) {
    capture->as_object().erase("output_path");
  }
  return value;
}

Value projected_proxy(const models::ProxyConfig& proxy) {
  // The URL text never enters: two spellings of one proxy hash alike and
  // credentials stay out.
  const auto& address = proxy.address;
  return Object{{"enabled", Value(address.has_value() || proxy.builtin_test_server)},
                {"builtinTestServer", Value(proxy.builtin_test_server)},
                {"address", address ? Value(address->host) : Value(nullptr)},
                {"port", address ? Value(static_cast<std::uint64_t>(address->port)) : Value(nullptr)}};
}

}  // namespace

Value policy_projection(const models::ExecutionRequest& request) {
  Object projection{
      {"networkEnforcementCompatibility", Value(request.strict_network_schema ? "strict" : "legacy-compatible")},
      {"containment", Value(models::to_text(request.backend))},
      {"containerId", Value(request.container_name)},
      {"workingDirectory", Value(request.working_directory)},
      {"scriptTimeout", Value(static_cast<std::uint64_t>(request.timeout_ms))},
      {"experimentalEnabled", Value(request.experimental)},
      {"lifecycle", models::to_json(request.lifecycle)},
      {"policy", projected_policy(request.policy)},
      {"proxy", projected_proxy(request.policy.proxy)},
      {"lxc", models::to_json(request.lxc)},
      {"seatbelt", optional_record(request.seatbelt)},
      {"wslc", optional_record(request.wslc)},
      {"windowsSandbox", optional_record(request.windows_sandbox)},
  };
  if (request.backend == models::ContainmentBackend::hyperlight) {
    projection.insert_or_assign(
        "hyperlight",
        Object{{"runtime",
                Value(models::to_text(request.hyperlight_runtime.value_or(models::HyperlightRuntime::agent)))}});
  }
  return Value(std::move(projection));
}

std::string canonical_json(const Value& value) {
  // The projection holds integers, texts, booleans and nulls only, so the
  // writer cannot fail on it.
  auto text = support::json::write(value, support::json::WriteOptions{.sort_keys = true});
  return text ? std::move(*text) : std::string("null");
}

std::string hash_canonical_json(std::string_view canonical) {
  const auto digest = sha256::digest(canonical);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "sha256:";
  out.reserve(7 + 2 * digest.size());
  for (const unsigned char byte : digest) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::string policy_hash(const models::ExecutionRequest& request) {
  return hash_canonical_json(canonical_json(policy_projection(request)));
}

}  // namespace kost_common::policy_identity
