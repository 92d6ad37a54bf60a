#include "sync_functions.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "deskpilot/deskpilot.h"
#include "library_memory.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/main_queue.hpp"
#include "platform/node/readers.hpp"

namespace deskpilot::node {

namespace {

using platform::node::exactArguments;
using platform::node::makeBuffer;
using platform::node::makeNumber;
using platform::node::makeObject;
using platform::node::readInt32;
using platform::node::readInt64;
using platform::node::readString;
using platform::node::readUint32;
using platform::node::setProperty;
using platform::node::throwTypeError;
using platform::node::undefined;

constexpr const char* kExpectedString = "Expected (string)";
constexpr const char* kExpectedStringNumber = "Expected (string, number)";
constexpr const char* kExpectedKeyCode = "Expected (keyCode: number)";
constexpr const char* kExpectedWindowNumber = "Expected a window number";

// Key codes are 16-bit.
constexpr std::uint32_t kKeyCodeLimit = 0x10000;

using TextFunction = char* (*)();
using TextOfText = char* (*)(const char*);
using ActionOnText = void (*)(const char*);

napi_value textOf(napi_env env, TextFunction entryPoint) { return takeText(env, LibraryText(entryPoint())); }

// The one string argument of a call that passed exactly one.
std::optional<std::string> stringArgument(napi_env env, napi_callback_info info) {
  auto argv = exactArguments<1>(env, info);
  return argv ? readString(env, (*argv)[0]) : std::nullopt;
}

// The one number argument of a call that passed exactly one, read as
// unsigned 32-bit.
std::optional<std::uint32_t> unsignedArgument(napi_env env, napi_callback_info info) {
  auto argv = exactArguments<1>(env, info);
  return argv ? readUint32(env, (*argv)[0]) : std::nullopt;
}

// (string) → the entry point's text.
napi_value textOfString(napi_env env, napi_callback_info info, TextOfText entryPoint) {
  auto text = stringArgument(env, info);
  if (!text) return throwTypeError(env, kExpectedString);
  return takeText(env, LibraryText(entryPoint(text->c_str())));
}

// (string) → undefined, after the entry point ran.
napi_value actionOnString(napi_env env, napi_callback_info info, ActionOnText entryPoint) {
  auto text = stringArgument(env, info);
  if (!text) return throwTypeError(env, kExpectedString);
  entryPoint(text->c_str());
  return undefined(env);
}

}  // namespace

napi_value previewPin(napi_env env, napi_callback_info info) { return textOfString(env, info, dp_preview_pin); }

napi_value previewStop(napi_env env, napi_callback_info info) { return actionOnString(env, info, dp_preview_stop); }

napi_value previewRevocations(napi_env env, napi_callback_info /*info*/) {
  return makeNumber(env, dp_preview_revocation_count());
}

// (token, lastSequence) → {json, jpeg?}: "jpeg" only when the stream held a
// newer frame.
napi_value previewFrame(napi_env env, napi_callback_info info) {
  auto argv = exactArguments<2>(env, info);
  std::optional<std::int32_t> last = argv ? readInt32(env, (*argv)[1]) : std::nullopt;
  std::optional<std::string> token = last ? readString(env, (*argv)[0]) : std::nullopt;
  if (!token) return throwTypeError(env, kExpectedStringNumber);
  std::uint8_t* image = nullptr;
  std::intptr_t length = 0;
  LibraryText json(dp_preview_frame(token->c_str(), *last, &image, &length));
  LibraryImage jpeg(image);
  napi_value answer = makeObject(env);
  setProperty(env, answer, "json", takeText(env, std::move(json)));
  if (jpeg) {
    setProperty(env, answer, "jpeg",
                makeBuffer(env, std::span<const std::uint8_t>(jpeg.get(), static_cast<std::size_t>(length))));
  }
  return answer;
}

napi_value capabilities(napi_env env, napi_callback_info /*info*/) { return textOf(env, dp_capabilities); }

napi_value displays(napi_env env, napi_callback_info /*info*/) { return textOf(env, dp_displays); }

napi_value postInput(napi_env env, napi_callback_info info) { return textOfString(env, info, dp_post_input); }

napi_value frontmost(napi_env env, napi_callback_info /*info*/) { return textOf(env, dp_frontmost); }

napi_value cursorWindowBounds(napi_env env, napi_callback_info info) {
  auto number = unsignedArgument(env, info);
  if (!number) return throwTypeError(env, kExpectedWindowNumber);
  return takeText(env, LibraryText(dp_cursor_window_bounds(*number)));
}

napi_value setCursorWindows(napi_env env, napi_callback_info info) {
  return actionOnString(env, info, dp_set_cursor_windows);
}

napi_value keyCharacters(napi_env env, napi_callback_info info) {
  auto keyCode = unsignedArgument(env, info);
  if (!keyCode || *keyCode >= kKeyCodeLimit) return throwTypeError(env, kExpectedKeyCode);
  return takeText(env, LibraryText(dp_key_characters(static_cast<std::uint16_t>(*keyCode))));
}

napi_value inputState(napi_env env, napi_callback_info /*info*/) {
  // On the main thread the watch lives on the main run loop, which the main
  // queue serves.
  platform::node::attachMainQueue(env);
  return textOf(env, dp_input_state);
}

napi_value stopInputWatch(napi_env env, napi_callback_info /*info*/) {
  dp_stop_input_watch();
  return undefined(env);
}

// Never throws: any other argument list is ignored.
napi_value cancel(napi_env env, napi_callback_info info) {
  auto argv = exactArguments<1>(env, info);
  if (auto requestId = argv ? readInt64(env, (*argv)[0]) : std::nullopt) {
    dp_cancel(static_cast<std::uint64_t>(*requestId));
  }
  return undefined(env);
}

// Never throws: any other argument list, and a copy that cannot be made, are
// ignored.
napi_value releaseObservation(napi_env env, napi_callback_info info) {
  if (auto id = stringArgument(env, info)) dp_release_observation(id->c_str());
  return undefined(env);
}

}  // namespace deskpilot::node
