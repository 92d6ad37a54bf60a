// A request as cagerun receives it, from any bytes: the whole loader (Base64
// decoding, probes, strict reading, checks, adapter, normaliser), then, for a
// Seatbelt request that loads, the dry run's validation and the profile for
// what passes it. A refusal is one escaped line and the log holds no raw
// control character; a profile that validation let through holds no NUL byte
// (the real run refuses one) and, unless the request brings its own, is one
// the system's profile compiler takes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/request_loading.hpp"
#include "kost_common/sandbox_runner.hpp"
#include "sandbox_standin/profile_syntax.hpp"
#include "seatbelt_common/profile_builder.hpp"
#include "seatbelt_common/seatbelt_runner.hpp"
#include "support/text/base64.hpp"

namespace {

using kost_common::models::ContainmentBackend;
using kost_common::models::ExecutionRequest;
using kost_common::models::ProxyAddress;

// The proxy the profile is built for: the request's own, or the test proxy
// on a port it could have been given.
std::optional<ProxyAddress> effective_proxy(const ExecutionRequest& request) {
  const auto& proxy = request.policy.proxy;
  if (proxy.builtin_test_server) return ProxyAddress{"127.0.0.1", std::nullopt, 49152};
  return proxy.address;
}

void build_profile(const ExecutionRequest& request) {
  auto profile = seatbelt_common::profile_builder::build_profile_with_proxy(request, effective_proxy(request));
  if (!profile) {
    fuzz::expect_escaped_message(profile.error(), "a profile refusal is one escaped line");
    return;
  }
  fuzz::expect(profile->find('\0') == std::string::npos, "a validated request gives a profile without NUL bytes",
               *profile);
  // An override is the author's own profile, taken as written: the compiler
  // judges it when the command starts, not validation.
  if (request.seatbelt && request.seatbelt->profileOverride) return;
  char reason[256];
  fuzz::expect(sandbox_standin::check_profile_syntax(profile->c_str(), reason, sizeof reason),
               "a validated request gives a profile the compiler takes", reason);
}

// Log lines may end in line feeds; nothing else in them may need escaping.
void expect_escaped_log(std::string_view log) {
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    fuzz::expect_escaped_message(log.substr(0, end), "a log line holds no raw control character");
    if (end == std::string_view::npos) break;
    log.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source = support::text::encode_base64(fuzz::as_text(data, size));
  kost_common::Logger logger(true);
  auto request = kost_common::config_parser::load_one_shot_request(source, logger, true);
  expect_escaped_log(logger.captured());
  if (!request) {
    fuzz::expect_escaped_message(request.error().display(), "a load failure is one escaped line");
    return 0;
  }
  if (request->backend != ContainmentBackend::seatbelt) return 0;
  request->dry_run = true;
  kost_common::sandbox_process::Runner<seatbelt_common::seatbelt_runner::SeatbeltScriptRunner> runner;
  const auto verdict = runner.run(*request, logger);
  if (verdict.exit_code != 0) {
    fuzz::expect_escaped_message(verdict.error, "a dry-run refusal is one escaped line");
    return 0;
  }
  build_profile(*request);
  return 0;
}
