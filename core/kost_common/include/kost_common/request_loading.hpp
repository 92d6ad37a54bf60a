#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

#include "contract/version_probe.hpp"
#include "kost_common/error.hpp"
#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sarn_error.hpp"
#include "kost_common/state_aware_request.hpp"
#include "support/result.hpp"

// From the request source on the command line to a normalised request.
namespace kost_common::config_parser {

// One-shot request, lifecycle request, or the failure of either form.
using ParsedSarnRequest = std::variant<models::ExecutionRequest, SarnRequest, KostError, SarnError>;

// Decodes the source (Base64 text or a file path), reads the request as
// exactly one request type of its contract family, checks, adapts and
// normalises it. Lifecycle requests are refused: this program runs one-shot
// requests only. A failure is logged once.
support::Result<models::ExecutionRequest, KostError> load_one_shot_request(std::string_view source, Logger& logger,
                                                                           bool is_base64);

// Version, phase and containment probes, then the strict read, the check,
// the adapter and the normaliser of the chosen request type. A one-shot
// request that names its version early is read once, without the probes,
// when that read accepts it; the result is the same.
ParsedSarnRequest parse_exact_sarn_request_json(std::string_view text, Logger& logger);

// The error for a failed version probe.
KostError exact_version_error(const sarn_config_contract::version::VersionProbeError& error);

// Writes the display text of a failed load through log_line.
void log_one_shot_error(Logger& logger, const support::Result<models::ExecutionRequest, KostError>& result);

}  // namespace kost_common::config_parser
