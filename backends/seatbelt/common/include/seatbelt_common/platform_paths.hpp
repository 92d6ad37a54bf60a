#pragma once

#include <string_view>

// Where the system's launch programs live. A build for a machine that keeps
// them elsewhere names their paths when it compiles; they are never looked
// up through PATH.
namespace seatbelt_common::platform_paths {

#if defined(SANDBOX_PLATFORM_OPEN_PATH)
inline constexpr std::string_view kOpenProgram = SANDBOX_PLATFORM_OPEN_PATH;
#else
inline constexpr std::string_view kOpenProgram = "/usr/bin/open";
#endif

#if defined(SANDBOX_PLATFORM_SANDBOX_EXEC_PATH)
inline constexpr std::string_view kSandboxExecProgram = SANDBOX_PLATFORM_SANDBOX_EXEC_PATH;
#else
inline constexpr std::string_view kSandboxExecProgram = "/usr/bin/sandbox-exec";
#endif

}  // namespace seatbelt_common::platform_paths
