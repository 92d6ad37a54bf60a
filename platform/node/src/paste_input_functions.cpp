#include "paste_input_functions.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "attribute_values.hpp"
#include "pasteboard_values.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/desktop.hpp"

namespace platform::node {

namespace {

using platform::sim::Desktop;

Desktop& desktop() { return platform::sim::shared(); }

// A written attribute value as JavaScript: the simple kinds as themselves,
// an element as {element: id}, anything else as its kind's number.
napi_value fromValue(napi_env env, const CFValue& v) {
  switch (v.kind()) {
    case CFValue::Kind::Boolean:
      return makeBoolean(env, v.boolean());
    case CFValue::Kind::Integer:
    case CFValue::Kind::Double:
      return makeNumber(env, v.number());
    case CFValue::Kind::String:
      return makeString(env, v.string());
    case CFValue::Kind::Null:
      return makeNull(env);
    case CFValue::Kind::Element: {
      napi_value o = makeObject(env);
      setProperty(env, o, "element", makeNumber(env, static_cast<double>(v.element().id())));
      return o;
    }
    default: {
      napi_value o = makeObject(env);
      setProperty(env, o, "kind", makeNumber(env, static_cast<double>(v.kind())));
      return o;
    }
  }
}

napi_value activateApplication(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto pid = readInt64(env, a[0]);
  if (!pid) return throwTypeError(env, "Expected (pid)");
  desktop().activateApplication(static_cast<pid_t>(*pid));
  return undefined(env);
}

// Copies as a user does: clears the pasteboard, then writes the items (as
// pasteboardItemsFrom reads them).
napi_value pasteboardWrite(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto items = pasteboardItemsFrom(env, a[0]);
  if (!items) return throwTypeError(env, "Expected ([{type: data}, ...])");
  desktop().pasteboard().clearContents();
  desktop().pasteboard().writeObjects(*items);
  return undefined(env);
}

napi_value pasteboardItems(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().pasteboard().pasteboardItems(), [&](const PasteboardItem& item) {
    napi_value o = makeObject(env);
    for (const auto& type : item.types()) {
      auto data = item.dataForType(type);
      setProperty(env, o, type.c_str(), data ? makeBuffer(env, *data) : makeNull(env));
    }
    return o;
  });
}

void printPasteboardString() {
  auto text = desktop().pasteboard().stringForType(NSPasteboardTypeString);
  std::string line = (text ? sim::utf8FromUtf16(*text) : std::string()) + "\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

void printPasteboardChangeCountAndString() {
  std::string count = std::to_string(desktop().pasteboard().changeCount()) + " ";
  std::fputs(count.c_str(), stdout);
  printPasteboardString();
}

// What a host leaves on the pasteboard once the process's own exit handlers
// have run (process.exit() and an uncaught exception tear no environment
// down): at the process's exit this prints the pasteboard's string (an empty
// line without one) to standard output. printPasteboardAtExit(true) puts the
// change count and a space before it, as printPasteboardAtTeardown does. Only
// the first call counts.
napi_value printPasteboardAtExit(napi_env env, napi_callback_info info) {
  static std::once_flag registered;
  bool withChangeCount = readBoolean(env, leadingArguments<1>(env, info)[0]).value_or(false);
  std::call_once(registered, [withChangeCount] {
    std::atexit(withChangeCount ? printPasteboardChangeCountAndString : printPasteboardString);
  });
  return undefined(env);
}

void printPasteboardAtTeardownHook(void* /*unused*/) { printPasteboardChangeCountAndString(); }

// What a host's own clean-up hooks leave on the pasteboard as node tears the
// main environment down, before the process's exit: this prints the change
// count, a space and the pasteboard's string. Node runs the hooks of an
// environment newest first, so a module loaded after this call has had its
// hook run by then. Only the first call, on the main thread, counts.
napi_value printPasteboardAtTeardown(napi_env env, napi_callback_info) {
  static std::once_flag registered;
  if (platform::isMainThread()) {
    std::call_once(registered, [env] { napi_add_env_cleanup_hook(env, printPasteboardAtTeardownHook, nullptr); });
  }
  return undefined(env);
}

napi_value pasteboardChangeCount(napi_env env, napi_callback_info) {
  return makeNumber(env, static_cast<double>(desktop().pasteboard().changeCount()));
}

// setKeyboardLayout("current" | "asciiCapable", layout | null). The layout:
// {id, us: start from the U.S. layout, layoutData: false for a source without
// layout data, keys: [{keyCode, modifiers, text, dead}]}.
napi_value setKeyboardLayout(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto which = readString(env, a[0]);
  const char* usage = "Expected (\"current\" | \"asciiCapable\", {id, us, layoutData, keys} | null)";
  if (!which || (*which != "current" && *which != "asciiCapable")) return throwTypeError(env, usage);
  std::optional<sim::ScriptedKeyboardLayout> scripted;
  if (!isNullish(env, a[1])) {
    if (typeOf(env, a[1]) != napi_object) return throwTypeError(env, usage);
    auto us = readProperty(env, a[1], "us");
    scripted = us && readBoolean(env, *us).value_or(false) ? sim::usLayout() : sim::ScriptedKeyboardLayout{};
    if (auto id = readProperty(env, a[1], "id")) scripted->sourceID = readString(env, *id).value_or("");
    if (auto data = readProperty(env, a[1], "layoutData"))
      scripted->hasLayoutData = readBoolean(env, *data).value_or(true);
    if (auto keys = readProperty(env, a[1], "keys")) {
      auto list = readArray(env, *keys);
      if (!list) return throwTypeError(env, usage);
      for (napi_value key : *list) {
        auto code = readProperty(env, key, "keyCode");
        auto text = readProperty(env, key, "text");
        if (!code || !text) return throwTypeError(env, usage);
        std::u16string units = readUtf16(env, *text).value_or(std::u16string());
        auto modifiers = readProperty(env, key, "modifiers");
        auto dead = readProperty(env, key, "dead");
        std::uint32_t state = modifiers ? static_cast<std::uint32_t>(readInt64(env, *modifiers).value_or(0)) : 0;
        scripted->layout.keys[{state, static_cast<std::uint16_t>(readInt64(env, *code).value_or(0))}] = {
            units, dead && readBoolean(env, *dead).value_or(false)};
      }
    }
  }
  if (*which == "current") {
    desktop().keyboardLayouts().setCurrentLayout(std::move(scripted));
  } else {
    desktop().keyboardLayouts().setASCIICapableLayout(std::move(scripted));
  }
  return undefined(env);
}

napi_value setKbdType(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto type = readInt64(env, a[0]);
  if (!type) return throwTypeError(env, "Expected (keyboard type)");
  desktop().keyboardLayouts().setKbdType(static_cast<std::uint8_t>(*type));
  return undefined(env);
}

napi_value keyTranslations(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().keyboardLayouts().translations(), [&](const auto& t) {
    napi_value o = makeObject(env);
    setProperty(env, o, "keyCode", makeNumber(env, t.keyCode));
    setProperty(env, o, "keyAction", makeNumber(env, t.keyAction));
    setProperty(env, o, "modifiers", makeNumber(env, t.modifierKeyState));
    setProperty(env, o, "keyboardType", makeNumber(env, t.keyboardType));
    setProperty(env, o, "options", makeNumber(env, t.options));
    setProperty(env, o, "deadKeyState", makeNumber(env, t.deadKeyStateIn));
    setProperty(env, o, "maxLength", makeNumber(env, static_cast<double>(t.maxStringLength)));
    return o;
  });
}

napi_value setWriteAnswers(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  auto id = readInt64(env, a[0]);
  auto name = readString(env, a[1]);
  auto answers = errorCodes(env, a[2]);
  if (!id || !name || !answers) return throwTypeError(env, "Expected (element, name, [codes])");
  desktop().setWriteAnswers(static_cast<sim::ElementId>(*id), *name, std::move(*answers));
  return undefined(env);
}

napi_value writes(napi_env env, napi_callback_info) {
  return arrayOf(env, desktop().writes(), [&](const auto& w) {
    napi_value o = makeObject(env);
    setProperty(env, o, "element", makeNumber(env, static_cast<double>(w.element)));
    setProperty(env, o, "pid", makeNumber(env, w.pid));
    setProperty(env, o, "attribute", makeString(env, w.attribute));
    setProperty(env, o, "value", fromValue(env, w.value));
    setProperty(env, o, "result", makeNumber(env, code(w.result)));
    setProperty(env, o, "timeout", makeNumber(env, w.timeout));
    setProperty(env, o, "mainThread", makeBoolean(env, w.mainThread));
    return o;
  });
}

napi_value clearWrites(napi_env env, napi_callback_info) {
  desktop().clearWrites();
  return undefined(env);
}

}  // namespace

bool definePasteInputFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("activateApplication", activateApplication),
      method("pasteboardWrite", pasteboardWrite),
      method("pasteboardItems", pasteboardItems),
      method("pasteboardChangeCount", pasteboardChangeCount),
      method("printPasteboardAtExit", printPasteboardAtExit),
      method("printPasteboardAtTeardown", printPasteboardAtTeardown),
      method("setKeyboardLayout", setKeyboardLayout),
      method("setKbdType", setKbdType),
      method("keyTranslations", keyTranslations),
      method("setWriteAnswers", setWriteAnswers),
      method("writes", writes),
      method("clearWrites", clearWrites),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
