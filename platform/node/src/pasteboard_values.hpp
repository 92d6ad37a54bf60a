#pragma once

#include <node_api.h>

#include <optional>
#include <vector>

#include "platform/pasteboard.hpp"

namespace platform::node {

// Pasteboard items from JavaScript: an array of objects from type to data (a
// string as UTF-8, a Buffer or a Uint8Array); null lists the type without
// data. Nothing when the value has another shape.
std::optional<std::vector<PasteboardItem>> pasteboardItemsFrom(napi_env env, napi_value items);

}  // namespace platform::node
