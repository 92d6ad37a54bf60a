#include "library_memory.hpp"

#include <string_view>

#include "deskpilot/deskpilot.h"
#include "platform/node/builders.hpp"

namespace deskpilot::node {

void LibraryFree::operator()(void* pointer) const { dp_free(pointer); }

napi_value takeText(napi_env env, LibraryText text) {
  return platform::node::makeString(env, text ? std::string_view(text.get()) : std::string_view());
}

}  // namespace deskpilot::node
