#include "arguments.hpp"

#include "deskpilot/deskpilot.h"

namespace deskpilot::node {

void LibraryFree::operator()(void* pointer) const { dp_free(pointer); }

StringCopy copyString(napi_env env, napi_value value) {
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) return nullptr;
  StringCopy copy(static_cast<char*>(std::malloc(length + 1)));
  if (!copy) return nullptr;
  std::size_t copied = 0;
  if (napi_get_value_string_utf8(env, value, copy.get(), length + 1, &copied) != napi_ok) return nullptr;
  copy.get()[copied] = '\0';
  return copy;
}

napi_value takeText(napi_env env, LibraryText text) {
  napi_value out = nullptr;
  napi_create_string_utf8(env, text ? text.get() : "", NAPI_AUTO_LENGTH, &out);
  return out;
}

napi_value bufferCopy(napi_env env, const std::uint8_t* bytes, std::size_t length) {
  napi_value out = nullptr;
  void* data = nullptr;
  napi_create_buffer_copy(env, length, bytes, &data, &out);
  return out;
}

napi_value undefined(napi_env env) {
  napi_value out = nullptr;
  napi_get_undefined(env, &out);
  return out;
}

napi_value throwTypeError(napi_env env, const char* message) {
  napi_throw_type_error(env, nullptr, message);
  return undefined(env);
}

}  // namespace deskpilot::node
