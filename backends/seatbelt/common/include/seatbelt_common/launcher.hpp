#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kost_common/execution_request.hpp"
#include "kost_common/logger.hpp"
#include "kost_common/sandbox_backend.hpp"

// Starts a validated request's command under its Seatbelt profile: directly,
// with sandbox_init applied in the child between fork and exec, or in a
// Terminal window through `open`, where a helper script applies the profile
// with sandbox-exec.
namespace seatbelt_common::seatbelt_runner {

// Everything spawn does after the common and Seatbelt checks: the proxy,
// the profile, then the launch the request's launchMethod picks. Refusals
// are error-only responses; a started test proxy is stopped on every one.
kost_common::sandbox_process::SpawnOutcome launch(const kost_common::models::ExecutionRequest& request,
                                                  kost_common::Logger& logger, bool inherit_stdio);

// What the forked child does before exec, in this order.
struct SandboxCommand {
  std::vector<std::string> argv;   // "/bin/sh", "-c", script
  bool new_session = false;        // setsid(): pipes are used
  bool new_process_group = false;  // setpgid(0, 0): inherited stdio with a time-out
  std::string profile;             // for sandbox_init
};

SandboxCommand build_sandbox_command(const kost_common::models::ExecutionRequest& request, std::string profile,
                                     bool inherit_stdio);

// Makes `text` safe between single quotes in a shell script: each ' becomes '\''.
std::string escape_single_quoted(std::string_view text);

// The helper script a Terminal launch runs: exports, cd, then sandbox-exec.
std::string terminal_helper_script(const std::vector<std::pair<std::string, std::string>>& environment,
                                   std::string_view working_directory, std::string_view profile_path,
                                   std::string_view script);

}  // namespace seatbelt_common::seatbelt_runner
