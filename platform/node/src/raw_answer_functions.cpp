#include "raw_answer_functions.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attribute_values.hpp"
#include "flag_setters.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;
using platform::sim::ElementId;

Desktop& desktop() { return platform::sim::shared(); }

// addWindowEntry({key: value, ...}, desktopElement = false): one window-list
// entry as the window server lists it, each value as toValue reads it (the
// bounds as {dictionary: {X, Y, Width, Height}}); appended behind the others.
napi_value addWindowEntry(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  const char* usage = "Expected ({key: value, ...}, desktopElement?)";
  if (typeOf(env, a[0]) != napi_object || readArray(env, a[0])) return throwTypeError(env, usage);
  napi_value keys;
  if (napi_get_property_names(env, a[0], &keys) != napi_ok) return throwTypeError(env, usage);
  CFValue::Dictionary entry;
  for (napi_value key : readArray(env, keys).value_or(std::vector<napi_value>{})) {
    auto name = readString(env, key);
    napi_value item;
    if (!name || napi_get_property(env, a[0], key, &item) != napi_ok) return throwTypeError(env, usage);
    auto value = toValue(env, item);
    if (!value) return throwTypeError(env, usage);
    entry.emplace_back(*name, std::move(*value));
  }
  bool desktopElement = isNullish(env, a[1]) ? false : readBoolean(env, a[1]).value_or(false);
  desktop().addWindowEntry(std::move(entry), desktopElement);
  return undefined(env);
}

napi_value setWindowListUnavailable(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool unavailable) { desktop().setWindowListUnavailable(unavailable); });
}

// setParameterizedAttribute(element, name, [[parameter, answer], ...]): a
// read with a listed parameter gives its answer ({error: code} answers that
// error); any other parameter answers AXError::IllegalArgument.
napi_value setParameterizedAttribute(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  auto element = readInt64(env, a[0]);
  auto name = readString(env, a[1]);
  auto pairs = readArray(env, a[2]);
  const char* usage = "Expected (element, name, [[parameter, answer], ...])";
  if (!element || !name || !pairs) return throwTypeError(env, usage);
  std::vector<std::pair<CFValue, CFValue>> answers;
  for (napi_value pair : *pairs) {
    auto items = readArray(env, pair);
    if (!items || items->size() != 2) return throwTypeError(env, usage);
    auto parameter = toValue(env, (*items)[0]);
    auto answer = toValue(env, (*items)[1]);
    if (!parameter || !answer) return throwTypeError(env, usage);
    answers.emplace_back(std::move(*parameter), std::move(*answer));
  }
  desktop().setParameterizedAttribute(static_cast<ElementId>(*element), *name,
                                      [answers = std::move(answers)](const CFValue& parameter) -> AXResult<CFValue> {
                                        for (const auto& [asked, answer] : answers) {
                                          if (asked != parameter) continue;
                                          if (answer.isError()) return support::Unexpected<AXError>(answer.error());
                                          return answer;
                                        }
                                        return support::Unexpected<AXError>(AXError::IllegalArgument);
                                      });
  return undefined(env);
}

}  // namespace

bool defineRawAnswerFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("addWindowEntry", addWindowEntry),
      method("setWindowListUnavailable", setWindowListUnavailable),
      method("setParameterizedAttribute", setParameterizedAttribute),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
