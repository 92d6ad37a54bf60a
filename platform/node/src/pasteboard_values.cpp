#include "pasteboard_values.hpp"

#include <cstdint>
#include <utility>

#include "platform/node/readers.hpp"

namespace platform::node {

namespace {

std::optional<PasteboardData> bytes(napi_env env, napi_value v) {
  if (typeOf(env, v) == napi_string) {
    auto s = readString(env, v);
    if (!s) return std::nullopt;
    return PasteboardData(s->begin(), s->end());
  }
  bool isBuffer = false;
  if (napi_is_buffer(env, v, &isBuffer) == napi_ok && isBuffer) {
    void* data = nullptr;
    std::size_t length = 0;
    if (napi_get_buffer_info(env, v, &data, &length) != napi_ok) return std::nullopt;
    auto* p = static_cast<const std::uint8_t*>(data);
    return PasteboardData(p, p + length);
  }
  bool isTyped = false;
  if (napi_is_typedarray(env, v, &isTyped) == napi_ok && isTyped) {
    napi_typedarray_type type;
    std::size_t length = 0;
    void* data = nullptr;
    if (napi_get_typedarray_info(env, v, &type, &length, &data, nullptr, nullptr) != napi_ok ||
        type != napi_uint8_array) {
      return std::nullopt;
    }
    auto* p = static_cast<const std::uint8_t*>(data);
    return PasteboardData(p, p + length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<PasteboardItem>> pasteboardItemsFrom(napi_env env, napi_value items) {
  auto list = readArray(env, items);
  if (!list) return std::nullopt;
  std::vector<PasteboardItem> out;
  for (napi_value item : *list) {
    if (typeOf(env, item) != napi_object) return std::nullopt;
    napi_value keys;
    if (napi_get_property_names(env, item, &keys) != napi_ok) return std::nullopt;
    PasteboardItem pi;
    for (napi_value key : readArray(env, keys).value_or(std::vector<napi_value>{})) {
      auto type = readString(env, key);
      napi_value data;
      if (!type || napi_get_property(env, item, key, &data) != napi_ok) return std::nullopt;
      if (typeOf(env, data) == napi_null) {
        pi.addTypeWithoutData(*type);
        continue;
      }
      auto b = bytes(env, data);
      if (!b) return std::nullopt;
      pi.setDataForType(std::move(*b), *type);
    }
    out.push_back(std::move(pi));
  }
  return out;
}

}  // namespace platform::node
