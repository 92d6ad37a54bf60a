#pragma once

#include <node_api.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// How a module's function reads the arguments it was called with; no module
// asks Node-API for them itself.
namespace platform::node {

// Reads up to out.size() arguments into `out`, undefined for those not
// passed; gives how many the call passed (more than out.size() when it passed
// more), or nothing when they cannot be read.
std::optional<std::size_t> readArguments(napi_env env, napi_callback_info info, std::span<napi_value> out);

// The call's arguments when it passed exactly N of them; nothing otherwise.
template <std::size_t N>
std::optional<std::array<napi_value, N>> exactArguments(napi_env env, napi_callback_info info) {
  std::array<napi_value, N> argv{};
  auto passed = readArguments(env, info, argv);
  if (!passed || *passed != N) return std::nullopt;
  return argv;
}

// The call's first N arguments, undefined for those not passed; any more are
// ignored. For functions whose trailing arguments may be left out.
template <std::size_t N>
std::array<napi_value, N> leadingArguments(napi_env env, napi_callback_info info) {
  std::array<napi_value, N> argv{};
  readArguments(env, info, argv);
  return argv;
}

}  // namespace platform::node
