#include "capture_functions.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flag_setters.hpp"
#include "platform/node/arguments.hpp"
#include "platform/node/builders.hpp"
#include "platform/node/errors.hpp"
#include "platform/node/exports.hpp"
#include "platform/node/readers.hpp"
#include "platform/sim/screen_capture.hpp"

namespace platform::node {

namespace {

using platform::sim::ScreenCaptureSim;
using support::image::Pixel;

ScreenCaptureSim& capture() { return platform::sim::sharedCapture(); }

constexpr std::array<std::pair<std::string_view, SCFrameStatus>, 6> kStatuses{{
    {"complete", SCFrameStatus::Complete},
    {"idle", SCFrameStatus::Idle},
    {"blank", SCFrameStatus::Blank},
    {"suspended", SCFrameStatus::Suspended},
    {"started", SCFrameStatus::Started},
    {"stopped", SCFrameStatus::Stopped},
}};

std::optional<SCFrameStatus> frameStatus(napi_env env, napi_value v) {
  auto name = readString(env, v);
  if (!name) return std::nullopt;
  for (const auto& [text, status] : kStatuses) {
    if (text == *name) return status;
  }
  return std::nullopt;
}

// [r, g, b] or [r, g, b, a], each 0 to 255.
std::optional<Pixel> colour(napi_env env, napi_value v) {
  auto items = readArray(env, v);
  if (!items || (items->size() != 3 && items->size() != 4)) return std::nullopt;
  std::array<std::uint8_t, 4> c{0, 0, 0, 255};
  for (std::size_t i = 0; i < items->size(); ++i) {
    auto n = readInt64(env, (*items)[i]);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    c[i] = static_cast<std::uint8_t>(*n);
  }
  return Pixel{c[2], c[1], c[0], c[3]};
}

// {code, domain?}: a ScreenCaptureKit error unless another domain is named.
std::optional<NSError> error(napi_env env, napi_value v) {
  if (typeOf(env, v) != napi_object) return std::nullopt;
  auto code = readProperty(env, v, "code");
  auto number = code ? readInt64(env, *code) : std::nullopt;
  if (!number) return std::nullopt;
  NSError e{std::string(SCStreamErrorDomain), *number};
  if (auto domain = readProperty(env, v, "domain")) {
    auto text = readString(env, *domain);
    if (!text) return std::nullopt;
    e.domain = *text;
  }
  return e;
}

napi_value setDisplayColour(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto display = readInt64(env, a[0]);
  auto c = colour(env, a[1]);
  if (!display || !c) return throwTypeError(env, "Expected (display, [r, g, b, a?])");
  capture().setDisplayColour(static_cast<CGDirectDisplayID>(*display), *c);
  return undefined(env);
}

napi_value setWindowColour(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto window = readInt64(env, a[0]);
  auto c = colour(env, a[1]);
  if (!window || !c) return throwTypeError(env, "Expected (window, [r, g, b, a?])");
  capture().setWindowColour(static_cast<CGWindowID>(*window), *c);
  return undefined(env);
}

napi_value setShareableContentFails(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool fails) { capture().setShareableContentFails(fails); });
}

napi_value setDisplayImageFails(napi_env env, napi_callback_info info) {
  return numberedBooleanSetter(env, info, "Expected (display, boolean)", [](std::int64_t display, bool fails) {
    capture().setDisplayImageFails(static_cast<CGDirectDisplayID>(display), fails);
  });
}

napi_value setWindowImageFails(napi_env env, napi_callback_info info) {
  return numberedBooleanSetter(env, info, "Expected (window, boolean)", [](std::int64_t window, bool fails) {
    capture().setWindowImageFails(static_cast<CGWindowID>(window), fails);
  });
}

napi_value setStreamOutputFails(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool fails) { capture().setAddOutputFails(fails); });
}

// setStreamStartError({code, domain?} | null): the next stream starts fail.
napi_value setStreamStartError(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  if (isNullish(env, a[0])) {
    capture().setStartError(std::nullopt);
    return undefined(env);
  }
  auto e = error(env, a[0]);
  if (!e) return throwTypeError(env, "Expected ({code, domain?} | null)");
  capture().setStartError(std::move(*e));
  return undefined(env);
}

napi_value holdCaptureCompletions(napi_env env, napi_callback_info info) {
  return booleanSetter(env, info, [](bool hold) { capture().holdCompletions(hold); });
}

napi_value releaseCaptureCompletions(napi_env env, napi_callback_info) {
  return makeNumber(env, static_cast<double>(capture().releaseCompletions()));
}

napi_value heldCaptureCompletions(napi_env env, napi_callback_info) {
  return makeNumber(env, static_cast<double>(capture().heldCompletions()));
}

// setStreamStartFrames(["complete", "idle", ...]): what a stream sends as
// soon as it has started.
napi_value setStreamStartFrames(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto items = readArray(env, a[0]);
  const char* usage = "Expected ([\"complete\" | \"idle\" | \"blank\" | \"suspended\" | \"started\" | \"stopped\"])";
  if (!items) return throwTypeError(env, usage);
  std::vector<SCFrameStatus> statuses;
  for (napi_value item : *items) {
    auto status = frameStatus(env, item);
    if (!status) return throwTypeError(env, usage);
    statuses.push_back(*status);
  }
  capture().setStartFrames(std::move(statuses));
  return undefined(env);
}

napi_value optionalNumber(napi_env env, const std::optional<std::uint32_t>& n) {
  return n ? makeNumber(env, *n) : makeNull(env);
}

// The streams that exist: {window, display, width, height, started, stopped,
// outputs}, window and display null when the filter has none.
napi_value captureStreams(napi_env env, napi_callback_info) {
  return arrayOf(env, capture().streams(), [&](const ScreenCaptureSim::StreamInfo& s) {
    napi_value o = makeObject(env);
    setProperty(env, o, "window", optionalNumber(env, s.window));
    setProperty(env, o, "display", optionalNumber(env, s.display));
    setProperty(env, o, "width", makeNumber(env, static_cast<double>(s.configuration.width)));
    setProperty(env, o, "height", makeNumber(env, static_cast<double>(s.configuration.height)));
    setProperty(env, o, "started", makeBoolean(env, s.started));
    setProperty(env, o, "stopped", makeBoolean(env, s.stopped));
    setProperty(env, o, "outputs", makeNumber(env, static_cast<double>(s.outputs)));
    return o;
  });
}

// sendFrame(window, status, withImage?) → the number of streams reached.
napi_value sendFrame(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<3>(env, info);
  auto window = readInt64(env, a[0]);
  auto status = frameStatus(env, a[1]);
  std::optional<bool> withImage;
  if (!isNullish(env, a[2])) {
    withImage = readBoolean(env, a[2]);
    if (!withImage) return throwTypeError(env, "Expected (window, status, withImage?)");
  }
  if (!window || !status) return throwTypeError(env, "Expected (window, status, withImage?)");
  return makeNumber(env,
                    static_cast<double>(capture().sendFrame(static_cast<CGWindowID>(*window), *status, withImage)));
}

napi_value sendSampleWithoutAttachments(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  auto window = readInt64(env, a[0]);
  if (!window) return throwTypeError(env, "Expected (window)");
  return makeNumber(env, static_cast<double>(capture().sendSampleWithoutAttachments(static_cast<CGWindowID>(*window))));
}

// stopStreams(window, {code, domain?}): the system stops the window's running
// streams → how many.
napi_value stopStreams(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto window = readInt64(env, a[0]);
  auto e = error(env, a[1]);
  if (!window || !e) return throwTypeError(env, "Expected (window, {code, domain?})");
  return makeNumber(env, static_cast<double>(capture().stopStreams(static_cast<CGWindowID>(*window), *e)));
}

// setApplicationIcon(pid, [r, g, b, a?] | null): null takes the icon away.
napi_value setApplicationIcon(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<2>(env, info);
  auto pid = readInt64(env, a[0]);
  std::optional<Pixel> c;
  if (!isNullish(env, a[1])) {
    c = colour(env, a[1]);
    if (!c) return throwTypeError(env, "Expected (pid, [r, g, b, a?] | null)");
  }
  if (!pid) return throwTypeError(env, "Expected (pid, [r, g, b, a?] | null)");
  capture().setApplicationIcon(static_cast<pid_t>(*pid), c);
  return undefined(env);
}

// settleQueues(seconds = 5) → whether every task given to a serial queue
// (capture answers, stream frames) ran within that much real time.
napi_value settleQueues(napi_env env, napi_callback_info info) {
  auto a = leadingArguments<1>(env, info);
  double seconds = isNullish(env, a[0]) ? 5.0 : readNumber(env, a[0]).value_or(5.0);
  return makeBoolean(env, platform::sim::settleQueues(seconds));
}

}  // namespace

bool defineCaptureFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
      method("setDisplayColour", setDisplayColour),
      method("setWindowColour", setWindowColour),
      method("setShareableContentFails", setShareableContentFails),
      method("setDisplayImageFails", setDisplayImageFails),
      method("setWindowImageFails", setWindowImageFails),
      method("setStreamOutputFails", setStreamOutputFails),
      method("setStreamStartError", setStreamStartError),
      method("holdCaptureCompletions", holdCaptureCompletions),
      method("releaseCaptureCompletions", releaseCaptureCompletions),
      method("heldCaptureCompletions", heldCaptureCompletions),
      method("setStreamStartFrames", setStreamStartFrames),
      method("captureStreams", captureStreams),
      method("sendFrame", sendFrame),
      method("sendSampleWithoutAttachments", sendSampleWithoutAttachments),
      method("stopStreams", stopStreams),
      method("setApplicationIcon", setApplicationIcon),
      method("settleQueues", settleQueues),
  };
  return defineExports(env, exports, properties);
}

}  // namespace platform::node
