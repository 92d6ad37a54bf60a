#include "capture_functions.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "napi_values.hpp"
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
  auto name = js::string(env, v);
  if (!name) return std::nullopt;
  for (const auto& [text, status] : kStatuses) {
    if (text == *name) return status;
  }
  return std::nullopt;
}

// [r, g, b] or [r, g, b, a], each 0 to 255.
std::optional<Pixel> colour(napi_env env, napi_value v) {
  auto items = js::array(env, v);
  if (!items || (items->size() != 3 && items->size() != 4)) return std::nullopt;
  std::array<std::uint8_t, 4> c{0, 0, 0, 255};
  for (std::size_t i = 0; i < items->size(); ++i) {
    auto n = js::integer(env, (*items)[i]);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    c[i] = static_cast<std::uint8_t>(*n);
  }
  return Pixel{c[2], c[1], c[0], c[3]};
}

// {code, domain?}: a ScreenCaptureKit error unless another domain is named.
std::optional<NSError> error(napi_env env, napi_value v) {
  if (js::typeOf(env, v) != napi_object) return std::nullopt;
  auto code = js::property(env, v, "code");
  auto number = code ? js::integer(env, *code) : std::nullopt;
  if (!number) return std::nullopt;
  NSError e{std::string(SCStreamErrorDomain), *number};
  if (auto domain = js::property(env, v, "domain")) {
    auto text = js::string(env, *domain);
    if (!text) return std::nullopt;
    e.domain = *text;
  }
  return e;
}

napi_value setDisplayColour(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto display = js::integer(env, a[0]);
  auto c = colour(env, a[1]);
  if (!display || !c) return js::typeError(env, "Expected (display, [r, g, b, a?])");
  capture().setDisplayColour(static_cast<CGDirectDisplayID>(*display), *c);
  return js::undefined(env);
}

napi_value setWindowColour(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto window = js::integer(env, a[0]);
  auto c = colour(env, a[1]);
  if (!window || !c) return js::typeError(env, "Expected (window, [r, g, b, a?])");
  capture().setWindowColour(static_cast<CGWindowID>(*window), *c);
  return js::undefined(env);
}

napi_value setShareableContentFails(napi_env env, napi_callback_info info) {
  return js::booleanSetter(env, info, [](bool fails) { capture().setShareableContentFails(fails); });
}

napi_value setDisplayImageFails(napi_env env, napi_callback_info info) {
  return js::numberedBooleanSetter(env, info, "Expected (display, boolean)", [](std::int64_t display, bool fails) {
    capture().setDisplayImageFails(static_cast<CGDirectDisplayID>(display), fails);
  });
}

napi_value setWindowImageFails(napi_env env, napi_callback_info info) {
  return js::numberedBooleanSetter(env, info, "Expected (window, boolean)", [](std::int64_t window, bool fails) {
    capture().setWindowImageFails(static_cast<CGWindowID>(window), fails);
  });
}

napi_value setStreamOutputFails(napi_env env, napi_callback_info info) {
  return js::booleanSetter(env, info, [](bool fails) { capture().setAddOutputFails(fails); });
}

// setStreamStartError({code, domain?} | null): the next stream starts fail.
napi_value setStreamStartError(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  if (js::isNullish(env, a[0])) {
    capture().setStartError(std::nullopt);
    return js::undefined(env);
  }
  auto e = error(env, a[0]);
  if (!e) return js::typeError(env, "Expected ({code, domain?} | null)");
  capture().setStartError(std::move(*e));
  return js::undefined(env);
}

napi_value holdCaptureCompletions(napi_env env, napi_callback_info info) {
  return js::booleanSetter(env, info, [](bool hold) { capture().holdCompletions(hold); });
}

napi_value releaseCaptureCompletions(napi_env env, napi_callback_info) {
  return js::makeNumber(env, static_cast<double>(capture().releaseCompletions()));
}

napi_value heldCaptureCompletions(napi_env env, napi_callback_info) {
  return js::makeNumber(env, static_cast<double>(capture().heldCompletions()));
}

// setStreamStartFrames(["complete", "idle", ...]): what a stream sends as
// soon as it has started.
napi_value setStreamStartFrames(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto items = js::array(env, a[0]);
  const char* usage = "Expected ([\"complete\" | \"idle\" | \"blank\" | \"suspended\" | \"started\" | \"stopped\"])";
  if (!items) return js::typeError(env, usage);
  std::vector<SCFrameStatus> statuses;
  for (napi_value item : *items) {
    auto status = frameStatus(env, item);
    if (!status) return js::typeError(env, usage);
    statuses.push_back(*status);
  }
  capture().setStartFrames(std::move(statuses));
  return js::undefined(env);
}

napi_value optionalNumber(napi_env env, const std::optional<std::uint32_t>& n) {
  return n ? js::makeNumber(env, *n) : js::makeNull(env);
}

// The streams that exist: {window, display, width, height, started, stopped,
// outputs}, window and display null when the filter has none.
napi_value captureStreams(napi_env env, napi_callback_info) {
  return js::arrayOf(env, capture().streams(), [&](const ScreenCaptureSim::StreamInfo& s) {
    napi_value o = js::makeObject(env);
    js::set(env, o, "window", optionalNumber(env, s.window));
    js::set(env, o, "display", optionalNumber(env, s.display));
    js::set(env, o, "width", js::makeNumber(env, static_cast<double>(s.configuration.width)));
    js::set(env, o, "height", js::makeNumber(env, static_cast<double>(s.configuration.height)));
    js::set(env, o, "started", js::makeBoolean(env, s.started));
    js::set(env, o, "stopped", js::makeBoolean(env, s.stopped));
    js::set(env, o, "outputs", js::makeNumber(env, static_cast<double>(s.outputs)));
    return o;
  });
}

// sendFrame(window, status, withImage?) → the number of streams reached.
napi_value sendFrame(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 3);
  auto window = js::integer(env, a[0]);
  auto status = frameStatus(env, a[1]);
  std::optional<bool> withImage;
  if (!js::isNullish(env, a[2])) {
    withImage = js::boolean(env, a[2]);
    if (!withImage) return js::typeError(env, "Expected (window, status, withImage?)");
  }
  if (!window || !status) return js::typeError(env, "Expected (window, status, withImage?)");
  return js::makeNumber(env,
                        static_cast<double>(capture().sendFrame(static_cast<CGWindowID>(*window), *status, withImage)));
}

napi_value sendSampleWithoutAttachments(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  auto window = js::integer(env, a[0]);
  if (!window) return js::typeError(env, "Expected (window)");
  return js::makeNumber(env,
                        static_cast<double>(capture().sendSampleWithoutAttachments(static_cast<CGWindowID>(*window))));
}

// stopStreams(window, {code, domain?}): the system stops the window's running
// streams → how many.
napi_value stopStreams(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto window = js::integer(env, a[0]);
  auto e = error(env, a[1]);
  if (!window || !e) return js::typeError(env, "Expected (window, {code, domain?})");
  return js::makeNumber(env, static_cast<double>(capture().stopStreams(static_cast<CGWindowID>(*window), *e)));
}

// setApplicationIcon(pid, [r, g, b, a?] | null): null takes the icon away.
napi_value setApplicationIcon(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 2);
  auto pid = js::integer(env, a[0]);
  std::optional<Pixel> c;
  if (!js::isNullish(env, a[1])) {
    c = colour(env, a[1]);
    if (!c) return js::typeError(env, "Expected (pid, [r, g, b, a?] | null)");
  }
  if (!pid) return js::typeError(env, "Expected (pid, [r, g, b, a?] | null)");
  capture().setApplicationIcon(static_cast<pid_t>(*pid), c);
  return js::undefined(env);
}

// settleQueues(seconds = 5) → whether every task given to a serial queue
// (capture answers, stream frames) ran within that much real time.
napi_value settleQueues(napi_env env, napi_callback_info info) {
  auto a = js::arguments(env, info, 1);
  double seconds = js::isNullish(env, a[0]) ? 5.0 : js::number(env, a[0]).value_or(5.0);
  return js::makeBoolean(env, platform::sim::settleQueues(seconds));
}

}  // namespace

bool defineCaptureFunctions(napi_env env, napi_value exports) {
  const napi_property_descriptor properties[] = {
#define CAPTURE_FUNCTION(name) {#name, nullptr, name, nullptr, nullptr, nullptr, napi_enumerable, nullptr}
      CAPTURE_FUNCTION(setDisplayColour),
      CAPTURE_FUNCTION(setWindowColour),
      CAPTURE_FUNCTION(setShareableContentFails),
      CAPTURE_FUNCTION(setDisplayImageFails),
      CAPTURE_FUNCTION(setWindowImageFails),
      CAPTURE_FUNCTION(setStreamOutputFails),
      CAPTURE_FUNCTION(setStreamStartError),
      CAPTURE_FUNCTION(holdCaptureCompletions),
      CAPTURE_FUNCTION(releaseCaptureCompletions),
      CAPTURE_FUNCTION(heldCaptureCompletions),
      CAPTURE_FUNCTION(setStreamStartFrames),
      CAPTURE_FUNCTION(captureStreams),
      CAPTURE_FUNCTION(sendFrame),
      CAPTURE_FUNCTION(sendSampleWithoutAttachments),
      CAPTURE_FUNCTION(stopStreams),
      CAPTURE_FUNCTION(setApplicationIcon),
      CAPTURE_FUNCTION(settleQueues),
#undef CAPTURE_FUNCTION
  };
  return napi_define_properties(env, exports, sizeof properties / sizeof properties[0], properties) == napi_ok;
}

}  // namespace platform::node
