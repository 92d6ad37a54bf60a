#include "deliver.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shareline {

namespace {

// callback(argument) with undefined as `this`.
void call(napi_env env, napi_value callback, napi_value argument) {
  napi_value self;
  if (napi_get_undefined(env, &self) != napi_ok) return;
  napi_call_function(env, self, callback, 1, &argument, nullptr);
}

}  // namespace

void deliverSelection(napi_env env, napi_value callback, void* /*context*/, void* data) {
  std::unique_ptr<std::u16string> text(static_cast<std::u16string*>(data));
  if (!env || !callback) return;
  napi_value argument;
  if (napi_create_string_utf16(env, text->data(), text->size(), &argument) != napi_ok) return;
  call(env, callback, argument);
}

void deliverFiles(napi_env env, napi_value callback, void* /*context*/, void* data) {
  std::unique_ptr<std::vector<std::string>> paths(static_cast<std::vector<std::string>*>(data));
  if (!env || !callback) return;
  napi_value array;
  if (napi_create_array_with_length(env, paths->size(), &array) != napi_ok) return;
  for (std::size_t i = 0; i < paths->size(); ++i) {
    const std::string& path = (*paths)[i];
    napi_value element;
    if (napi_create_string_utf8(env, path.data(), path.size(), &element) != napi_ok ||
        napi_set_element(env, array, static_cast<std::uint32_t>(i), element) != napi_ok) {
      return;
    }
  }
  call(env, callback, array);
}

}  // namespace shareline
