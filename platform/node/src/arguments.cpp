#include "platform/node/arguments.hpp"

#include <algorithm>

#include "platform/node/builders.hpp"

namespace platform::node {

std::optional<std::size_t> readArguments(napi_env env, napi_callback_info info, std::span<napi_value> out) {
  std::size_t passed = out.size();
  const bool read = napi_get_cb_info(env, info, &passed, out.data(), nullptr, nullptr) == napi_ok;
  if (!read) passed = 0;
  for (std::size_t i = std::min(passed, out.size()); i < out.size(); ++i) out[i] = undefined(env);
  if (!read) return std::nullopt;
  return passed;
}

}  // namespace platform::node
