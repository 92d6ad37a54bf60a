#include "capture/capture.hpp"

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "capture/window_screenshot.hpp"
#include "core/envelope.hpp"
#include "reading/ax_reader.hpp"
#include "reading/window_list.hpp"
#include "support/image/draw.hpp"
#include "support/image/png_encoder.hpp"

namespace deskpilot {

using namespace platform;
using support::image::Bitmap;
using support::json::Array;
using support::json::Object;
using support::json::Value;

namespace {

// Where a completion leaves its answer. The waiting call and the completion
// share it, so an answer that comes after the wait gave up lands here
// harmlessly and goes with the last owner.
template <class T>
struct Answer {
  explicit Answer(Dispatch& dispatch) : arrived(dispatch.createSemaphore(0)) {}
  std::unique_ptr<Semaphore> arrived;
  std::mutex lock;
  T value{};

  void store(T v) {
    {
      std::scoped_lock hold(lock);
      value = std::move(v);
    }
    arrived->signal();
  }
  // The value, or nothing when the wait ran out.
  std::optional<T> wait(double seconds) {
    if (!arrived->wait(seconds)) return std::nullopt;
    std::scoped_lock hold(lock);
    return value;
  }
};

CaptureResult failure(std::string_view message) { return CaptureResult{failed(message), std::nullopt}; }
CaptureResult cancelled() { return CaptureResult{cancelledResult(), std::nullopt}; }

CaptureResult screenRecordingMissing() {
  return CaptureResult{Value(Object{{"outcome", "permission_missing"}, {"missing", Array{"screen_recording"}}}),
                       std::nullopt};
}

std::optional<std::uint32_t> decimalU32(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The off-screen window of the plan, from the stored observation.
std::optional<PreviewWindow> observedWindow(const Desk& desk, const CapturePlan& plan) {
  if (!plan.windowId) return std::nullopt;
  auto observation = desk.registry.observation(*plan.offScreenObservationId);
  if (!observation) return std::nullopt;
  auto element = observation->windows.find(*plan.windowId);
  auto pid = observation->pids.find(*plan.windowId);
  if (element == observation->windows.end() || pid == observation->pids.end()) return std::nullopt;
  auto start = observation->processStarts.find(pid->second);
  if (start == observation->processStarts.end()) return std::nullopt;
  auto number = windowServerNumber(desk.registry.windowServerId(*plan.windowId));
  if (!number) return std::nullopt;
  return PreviewWindow{*plan.windowId, *number, element->second, pid->second, start->second, std::nullopt};
}

std::optional<Rect> firstDesktopRect(const CapturePlan& plan) {
  if (plan.regions.empty()) return std::nullopt;
  return plan.regions.front().desktopRect;
}

// A rectangle side as the stream configuration's whole pixel count: the
// whole part, and 0 (the service's own choice) for what has none.
std::size_t wholePixels(double v) {
  if (!std::isfinite(v) || v < 1 || v >= 2147483648.0) return 0;
  return static_cast<std::size_t>(v);
}

bool containsWithTolerance(const platform::Rect& display, const Rect& wanted) {
  Rect d = standardized(Rect{display.origin.x, display.origin.y, display.size.width, display.size.height});
  Rect w = standardized(wanted);
  const double t = kDisplayTolerancePoints;
  // Written so that any NaN makes the answer false.
  return w.x >= d.x - t && w.y >= d.y - t && w.x + w.width <= d.x + d.width + t && w.y + w.height <= d.y + d.height + t;
}

// Both painters give nothing once the output is drawn, else the answer.
std::optional<CaptureResult> captureWindow(const CaptureDesk& cd, const CapturePlan& plan, std::uint64_t request,
                                           const SCShareableContent& content,
                                           const std::optional<PreviewWindow>& offScreen, Bitmap& output) {
  const Desk& desk = cd.desk;
  if (desk.registry.isCancelled(request)) return cancelled();
  auto number = windowServerNumber(desk.registry.windowServerId(*plan.windowId));
  if (!number) return failure(kCaptureInvalidWindow);
  const SCWindow* window = nullptr;
  for (const SCWindow& w : content.windows) {
    if (w.windowID == *number) {
      window = &w;
      break;
    }
  }
  if (!window) return failure(kCaptureWindowNotOnScreen);
  const auto expected = firstDesktopRect(plan);
  if (offScreen) {
    bool sameOwner = window->owningApplication && window->owningApplication->processID == offScreen->pid;
    if (*number != offScreen->captureWindowId || !sameOwner || !matchesOffScreenCapture(desk, *offScreen, expected)) {
      return failure(kCaptureWindowChangedBefore);
    }
  }

  SCStreamConfiguration configuration;
  configuration.width = static_cast<std::size_t>(plan.width);
  configuration.height = static_cast<std::size_t>(plan.height);
  configuration.scalesToFit = true;
  configuration.preservesAspectRatio = true;
  configuration.ignoreShadowsSingleWindow = true;
  configuration.showsCursor = false;

  CGImage image;
  if (offScreen) {
    image = WindowScreenshot::create(desk.services.dispatch)->capture(cd.screenCapture, *window, configuration);
  } else {
    auto answer = std::make_shared<Answer<CGImage>>(desk.services.dispatch);
    cd.screenCapture.captureImage(SCContentFilter::forWindow(*window), configuration,
                                  [answer](CGImage i, std::optional<NSError>) { answer->store(std::move(i)); });
    auto got = answer->wait(kCaptureWaitSeconds);
    if (!got) return failure(kCaptureWindowFailed);
    image = std::move(*got);
  }
  if (!image) return failure(kCaptureWindowFailed);
  if (desk.registry.isCancelled(request)) return cancelled();
  if (offScreen && !matchesOffScreenCapture(desk, *offScreen, expected)) return failure(kCaptureWindowChangedDuring);
  support::image::drawScaled(output, *image, 0, 0, static_cast<double>(plan.width), static_cast<double>(plan.height));
  return std::nullopt;
}

std::optional<CaptureResult> captureDisplays(const CaptureDesk& cd, const CapturePlan& plan, std::uint64_t request,
                                             const SCShareableContent& content, Bitmap& output) {
  const Desk& desk = cd.desk;
  std::vector<SCWindow> excluded;
  if (plan.excludeWindowIds) {
    for (const SCWindow& w : content.windows) {
      std::string id = "w" + std::to_string(w.windowID);
      for (const std::string& e : *plan.excludeWindowIds) {
        if (e == id) {
          excluded.push_back(w);
          break;
        }
      }
    }
  }
  for (const Region& region : plan.regions) {
    if (desk.registry.isCancelled(request)) return cancelled();
    auto id = decimalU32(region.displayId);
    const SCDisplay* display = nullptr;
    if (id) {
      for (const SCDisplay& d : content.displays) {
        if (d.displayID == *id) {
          display = &d;
          break;
        }
      }
    }
    if (!display) return failure(kCaptureDisplaysChanged);
    platform::Rect bounds = desk.services.displays.displayBounds(*id);
    if (!containsWithTolerance(bounds, region.desktopRect)) return failure(kCaptureDisplaysChanged);

    SCStreamConfiguration configuration;
    configuration.sourceRect =
        platform::Rect{{region.desktopRect.x - bounds.origin.x, region.desktopRect.y - bounds.origin.y},
                       {region.desktopRect.width, region.desktopRect.height}};
    configuration.width = wholePixels(region.imageRect.width);
    configuration.height = wholePixels(region.imageRect.height);
    configuration.showsCursor = false;

    auto answer = std::make_shared<Answer<CGImage>>(desk.services.dispatch);
    cd.screenCapture.captureImage(SCContentFilter::forDisplay(*display, excluded), configuration,
                                  [answer](CGImage i, std::optional<NSError>) { answer->store(std::move(i)); });
    auto image = answer->wait(kCaptureWaitSeconds);
    if (!image || !*image) return failure(kCaptureDisplayFailed);
    // The output counts rows from the top, as the plan does.
    support::image::drawScaled(output, **image, region.imageRect.x, region.imageRect.y, region.imageRect.width,
                               region.imageRect.height);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> windowServerNumber(std::string_view id) {
  if (id.size() < 2 || id[0] != 'w') return std::nullopt;
  return decimalU32(id.substr(1));
}

bool matchesOffScreenCapture(const Desk& desk, const PreviewWindow& window, const std::optional<Rect>& expected) {
  if (!expected) return false;
  auto valid = validatedPreviewWindow(desk, window);
  if (!valid) return false;
  if (!near(*expected, valid->bounds) || valid->application.hidden) return false;
  AXReader reader(desk.services.accessibility, desk.services.processInfo);
  auto minimized = reader.readAttribute(window.ref, "AXMinimized", std::nullopt);
  return minimized && minimized->isBoolean() && !minimized->boolean();
}

CaptureResult capture(const CaptureDesk& cd, const CapturePlan& plan, std::uint64_t request) {
  const Desk& desk = cd.desk;
  if (!desk.services.windowServer.preflightScreenCaptureAccess()) return screenRecordingMissing();
  if (desk.registry.isCancelled(request)) return cancelled();

  std::optional<PreviewWindow> offScreen;
  if (plan.offScreenObservationId) {
    offScreen = observedWindow(desk, plan);
    if (!offScreen || !matchesOffScreenCapture(desk, *offScreen, firstDesktopRect(plan))) {
      return failure(kCaptureWindowGone);
    }
  }

  auto contentAnswer = std::make_shared<Answer<std::shared_ptr<const SCShareableContent>>>(desk.services.dispatch);
  cd.screenCapture.getShareableContent(
      false, !offScreen, [contentAnswer](std::shared_ptr<const SCShareableContent> c, std::optional<NSError>) {
        contentAnswer->store(std::move(c));
      });
  auto content = contentAnswer->wait(kCaptureWaitSeconds);
  if (!content || !*content) return failure(kCaptureUnavailable);

  auto output = Bitmap::create(plan.width, plan.height);
  if (!output) return failure(kCaptureUnavailable);

  auto refused = plan.windowId ? captureWindow(cd, plan, request, **content, offScreen, *output)
                               : captureDisplays(cd, plan, request, **content, *output);
  if (refused) return std::move(*refused);
  auto png = support::image::encodePng(*output);
  if (!png) return failure(kCaptureNotEncoded);
  return CaptureResult{Value(Object{{"outcome", "ok"}}), std::move(*png)};
}

}  // namespace deskpilot
