#include "deliver.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/node/builders.hpp"
#include "platform/node/calls.hpp"

namespace shareline {

void deliverSelection(napi_env env, napi_value callback, void* /*context*/, void* data) {
  std::unique_ptr<std::u16string> text(static_cast<std::u16string*>(data));
  if (!env || !callback) return;
  napi_value argument = platform::node::makeString(env, *text);
  if (!argument) return;
  platform::node::callFunction(env, callback, {&argument, 1});
}

void deliverFiles(napi_env env, napi_value callback, void* /*context*/, void* data) {
  std::unique_ptr<std::vector<std::string>> paths(static_cast<std::vector<std::string>*>(data));
  if (!env || !callback) return;
  napi_value array = platform::node::makeArray(env, paths->size());
  if (!array) return;
  for (std::size_t i = 0; i < paths->size(); ++i) {
    napi_value element = platform::node::makeString(env, (*paths)[i]);
    if (!element || !platform::node::setElement(env, array, i, element)) return;
  }
  platform::node::callFunction(env, callback, {&array, 1});
}

}  // namespace shareline
