#pragma once

#include <string_view>

// Where the system's launch programs live. A build for a machine that keeps
// them elsewhere names their paths in SEATBELT_OPEN_PROGRAM and
// SEATBELT_SANDBOX_EXEC_PROGRAM (backends/seatbelt/common/CMakeLists.txt);
// they are never looked up through PATH.
namespace seatbelt_common::platform_paths {

#if defined(SEATBELT_OPEN_PROGRAM)
inline constexpr std::string_view kOpenProgram = SEATBELT_OPEN_PROGRAM;
#else
inline constexpr std::string_view kOpenProgram = "/usr/bin/open";
#endif

#if defined(SEATBELT_SANDBOX_EXEC_PROGRAM)
inline constexpr std::string_view kSandboxExecProgram = SEATBELT_SANDBOX_EXEC_PROGRAM;
#else
inline constexpr std::string_view kSandboxExecProgram = "/usr/bin/sandbox-exec";
#endif

}  // namespace seatbelt_common::platform_paths
