#pragma once

#include <node_api.h>

#include <cstdint>
#include <memory>

// What the dp_ entry points hand back is the library's to free, with
// dp_free; these own it until then.
namespace deskpilot::node {

struct LibraryFree {
  void operator()(void* pointer) const;
};
using LibraryText = std::unique_ptr<char, LibraryFree>;
using LibraryImage = std::unique_ptr<std::uint8_t, LibraryFree>;

// The text as a JavaScript string (empty when there is none); the text is
// freed.
napi_value takeText(napi_env env, LibraryText text);

}  // namespace deskpilot::node
