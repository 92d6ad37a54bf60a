#pragma once

#include <string>
#include <string_view>

#include "kost_common/execution_request.hpp"
#include "support/json/value.hpp"

// A short, stable identity of a run's effective containment policy: the
// settings that shape the sandbox, written as canonical JSON and hashed.
// The command, the environment, telemetry, the test message and the
// dry-run and testing flags are not part of it.
namespace kost_common::policy_identity {

// "sha256:" followed by 64 lower-case hexadecimal digits.
std::string policy_hash(const models::ExecutionRequest& request);

// The settings that define the sandbox, as a JSON object.
support::json::Value policy_projection(const models::ExecutionRequest& request);

// No white space; object members sorted by the bytes of their keys.
std::string canonical_json(const support::json::Value& value);

// SHA-256 of the text's bytes as "sha256:" and 64 lower-case hex digits.
std::string hash_canonical_json(std::string_view canonical);

}  // namespace kost_common::policy_identity
