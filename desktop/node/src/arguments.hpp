#pragma once

#include <node_api.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

// The argument handling that every function of deskpilot.node shares: an
// exact argument count, numbers read before strings, strings copied into
// NUL-terminated buffers of their own, returned texts turned into JavaScript
// strings and freed with dp_free.
namespace deskpilot::node {

// A copy of a string argument, allocated with the C allocator.
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using StringCopy = std::unique_ptr<char, FreeText>;

// Texts and images that the library allocated, released with dp_free.
struct LibraryFree {
  void operator()(void* pointer) const;
};
using LibraryText = std::unique_ptr<char, LibraryFree>;
using LibraryImage = std::unique_ptr<std::uint8_t, LibraryFree>;

// The call's arguments when it passed exactly N of them.
template <std::size_t N>
std::optional<std::array<napi_value, N>> exactArguments(napi_env env, napi_callback_info info) {
  std::array<napi_value, N> argv{};
  std::size_t argc = N;
  if (napi_get_cb_info(env, info, &argc, argv.data(), nullptr, nullptr) != napi_ok || argc != N) return std::nullopt;
  return argv;
}

// A NUL-terminated UTF-8 copy of a JavaScript string; null when the value is
// no string or the copy cannot be allocated.
StringCopy copyString(napi_env env, napi_value value);

// The text as a JavaScript string; the text is freed with dp_free.
napi_value takeText(napi_env env, LibraryText text);

// The bytes copied into a new Buffer.
napi_value bufferCopy(napi_env env, const std::uint8_t* bytes, std::size_t length);

napi_value undefined(napi_env env);

// Throws a TypeError with the message and no code; gives undefined, what the
// function then returns.
napi_value throwTypeError(napi_env env, const char* message);

}  // namespace deskpilot::node
