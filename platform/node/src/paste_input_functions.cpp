#include "paste_input_functions.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "attribute_values.hpp"
#include "napi_values.hpp"
#include "pasteboard_values.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;

Desktop& desktop() { return platform::sim::shared(); }

napi_value makeBuffer(napi_env env, const PasteboardData& data) {
  napi_value out;
  void* copy = nullptr;
  napi_create_buffer_copy(env, data.size(), data.data(), &copy, &out);
  return out;
}

// A written attribute value as JavaScript: the simple kinds as themselves,
// an element as {element: id}, anything else as its kind's number.
napi_value fromValue(napi_env env, const CFValue& v) {
  switch (v.kind()) {
    case CFValue::Kind::Boolean:
      return js::makeBoolean(env, v.boolean());
    case CFValue::Kind::Integer:
    case CFValue::Kind::Double:
      return js::makeNumber(env, v.number());
    case CFValue::Kind::String:
      return js::makeString(env, v.string());
    case CFValue::Kind::Null:
      return js::makeNull(env);
    case CFValue::Kind::Element: {
      napi_value o;
      napi_create_object(env, &o);
      js::set(env, o, "element", js::makeNumber(env, static_cast<double>(v.element().id())));
      return o;
    }
    default: {
      napi_value o;
      napi_create_object(env, &o);
      js::set(env, o, "kind", js::makeNumber(env, static_cast<double>(v.kind())));
      return o;
    }
  }
}

napi_value activateApplication(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto pid = js::integer(env, a[0]);
  if (!pid) return js::typeError(env, "Expected (pid)");
  desktop().activateApplication(static_cast<pid_t>(*pid));
  return js::undefined(env);
}

// Copies as a user does: clears the pasteboard, then writes the items (as
// pasteboardItemsFrom reads them).
napi_value pasteboardWrite(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto items = pasteboardItemsFrom(env, a[0]);
  if (!items) return js::typeError(env, "Expected ([{type: data}, ...])");
  desktop().pasteboard().clearContents();
  desktop().pasteboard().writeObjects(*items);
  return js::undefined(env);
}

napi_value pasteboardItems(napi_env env, napi_callback_info) {
  auto items = desktop().pasteboard().pasteboardItems();
  napi_value out;
  napi_create_array_with_length(env, items.size(), &out);
  for (std::size_t i = 0; i < items.size(); ++i) {
    napi_value o;
    napi_create_object(env, &o);
    for (const auto& type : items[i].types()) {
      auto data = items[i].dataForType(type);
      js::set(env, o, type.c_str(), data ? makeBuffer(env, *data) : js::makeNull(env));
    }
    napi_set_element(env, out, static_cast<std::uint32_t>(i), o);
  }
  return out;
}

void printPasteboardString() {
  auto text = desktop().pasteboard().stringForType(NSPasteboardTypeString);
  std::string line = (text ? sim::utf8FromUtf16(*text) : std::string()) + "\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

// What a host leaves on the pasteboard when its environments end can be seen
// only after node has torn them down: at the process's exit this prints the
// pasteboard's string (an empty line without one) to standard output.
napi_value printPasteboardAtExit(napi_env env, napi_callback_info) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(printPasteboardString); });
  return js::undefined(env);
}

napi_value pasteboardChangeCount(napi_env env, napi_callback_info) {
  return js::makeNumber(env, static_cast<double>(desktop().pasteboard().changeCount()));
}

// setKeyboardLayout("current" | "asciiCapable", spec | null). The spec:
// {id, us: start from the U.S. layout, layoutData: false for a source without
// layout data, keys: [{keyCode, modifiers, text, dead}]}.
napi_value setKeyboardLayout(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto which = js::string(env, a[0]);
  const char* usage = "Expected (\"current\" | \"asciiCapable\", {id, us, layoutData, keys} | null)";
  if (!which || (*which != "current" && *which != "asciiCapable")) return js::typeError(env, usage);
  std::optional<sim::KeyboardLayoutSpec> spec;
  if (!js::isNullish(env, a[1])) {
    if (js::typeOf(env, a[1]) != napi_object) return js::typeError(env, usage);
    auto us = js::property(env, a[1], "us");
    spec = us && js::boolean(env, *us).value_or(false) ? sim::usLayout() : sim::KeyboardLayoutSpec{};
    if (auto id = js::property(env, a[1], "id")) spec->sourceID = js::string(env, *id).value_or("");
    if (auto data = js::property(env, a[1], "layoutData")) spec->hasLayoutData = js::boolean(env, *data).value_or(true);
    if (auto keys = js::property(env, a[1], "keys")) {
      auto list = js::array(env, *keys);
      if (!list) return js::typeError(env, usage);
      for (napi_value key : *list) {
        auto code = js::property(env, key, "keyCode");
        auto text = js::property(env, key, "text");
        if (!code || !text) return js::typeError(env, usage);
        std::u16string units;
        std::size_t length = 0;
        napi_get_value_string_utf16(env, *text, nullptr, 0, &length);
        units.resize(length);
        napi_get_value_string_utf16(env, *text, units.data(), length + 1, &length);
        auto modifiers = js::property(env, key, "modifiers");
        auto dead = js::property(env, key, "dead");
        std::uint32_t state = modifiers ? static_cast<std::uint32_t>(js::integer(env, *modifiers).value_or(0)) : 0;
        spec->layout.keys[{state, static_cast<std::uint16_t>(js::integer(env, *code).value_or(0))}] = {
            units, dead && js::boolean(env, *dead).value_or(false)};
      }
    }
  }
  if (*which == "current") {
    desktop().keyboardLayouts().setCurrentLayout(std::move(spec));
  } else {
    desktop().keyboardLayouts().setASCIICapableLayout(std::move(spec));
  }
  return js::undefined(env);
}

napi_value setKbdType(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto type = js::integer(env, a[0]);
  if (!type) return js::typeError(env, "Expected (keyboard type)");
  desktop().keyboardLayouts().setKbdType(static_cast<std::uint8_t>(*type));
  return js::undefined(env);
}

napi_value keyTranslations(napi_env env, napi_callback_info) {
  auto list = desktop().keyboardLayouts().translations();
  napi_value out;
  napi_create_array_with_length(env, list.size(), &out);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& t = list[i];
    napi_value o;
    napi_create_object(env, &o);
    js::set(env, o, "keyCode", js::makeNumber(env, t.keyCode));
    js::set(env, o, "keyAction", js::makeNumber(env, t.keyAction));
    js::set(env, o, "modifiers", js::makeNumber(env, t.modifierKeyState));
    js::set(env, o, "keyboardType", js::makeNumber(env, t.keyboardType));
    js::set(env, o, "options", js::makeNumber(env, t.options));
    js::set(env, o, "deadKeyState", js::makeNumber(env, t.deadKeyStateIn));
    js::set(env, o, "maxLength", js::makeNumber(env, static_cast<double>(t.maxStringLength)));
    napi_set_element(env, out, static_cast<std::uint32_t>(i), o);
  }
  return out;
}

napi_value setWriteAnswers(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 3);
  auto id = js::integer(env, a[0]);
  auto name = js::string(env, a[1]);
  auto answers = errorCodes(env, a[2]);
  if (!id || !name || !answers) return js::typeError(env, "Expected (element, name, [codes])");
  desktop().setWriteAnswers(static_cast<sim::ElementId>(*id), *name, std::move(*answers));
  return js::undefined(env);
}

napi_value writes(napi_env env, napi_callback_info) {
  auto list = desktop().writes();
  napi_value out;
  napi_create_array_with_length(env, list.size(), &out);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& w = list[i];
    napi_value o;
    napi_create_object(env, &o);
    js::set(env, o, "element", js::makeNumber(env, static_cast<double>(w.element)));
    js::set(env, o, "pid", js::makeNumber(env, w.pid));
    js::set(env, o, "attribute", js::makeString(env, w.attribute));
    js::set(env, o, "value", fromValue(env, w.value));
    js::set(env, o, "result", js::makeNumber(env, code(w.result)));
    js::set(env, o, "timeout", js::makeNumber(env, w.timeout));
    js::set(env, o, "mainThread", js::makeBoolean(env, w.mainThread));
    napi_set_element(env, out, static_cast<std::uint32_t>(i), o);
  }
  return out;
}

napi_value clearWrites(napi_env env, napi_callback_info) {
  desktop().clearWrites();
  return js::undefined(env);
}

}  // namespace

bool definePasteInputFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
#define PASTE_INPUT_FUNCTION(name) {#name, nullptr, name, nullptr, nullptr, nullptr, napi_enumerable, nullptr}
      PASTE_INPUT_FUNCTION(activateApplication),
      PASTE_INPUT_FUNCTION(pasteboardWrite),
      PASTE_INPUT_FUNCTION(pasteboardItems),
      PASTE_INPUT_FUNCTION(pasteboardChangeCount),
      PASTE_INPUT_FUNCTION(printPasteboardAtExit),
      PASTE_INPUT_FUNCTION(setKeyboardLayout),
      PASTE_INPUT_FUNCTION(setKbdType),
      PASTE_INPUT_FUNCTION(keyTranslations),
      PASTE_INPUT_FUNCTION(setWriteAnswers),
      PASTE_INPUT_FUNCTION(writes),
      PASTE_INPUT_FUNCTION(clearWrites),
#undef PASTE_INPUT_FUNCTION
  };
  return napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties) == napi_ok;
}

}  // namespace platform::node
