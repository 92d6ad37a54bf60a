#pragma once

// A simulated desktop for capture and preview: two displays side by side, one
// application with one observed window, screen capture and icons.

#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/capture_desk.hpp"
#include "core/cursor_windows.hpp"
#include "core/registry.hpp"
#include "platform/sim/desktop.hpp"
#include "platform/sim/screen_capture.hpp"

namespace deskpilot::testing {

using platform::sim::ElementId;
using support::image::opaque;
using support::image::Pixel;

inline constexpr pid_t kPid = 42;
inline constexpr std::uint32_t kWindow = 7;
inline const Pixel kRed = opaque(255, 0, 0);
inline const Pixel kBlue = opaque(0, 0, 255);
inline const Pixel kGreen = opaque(0, 255, 0);
inline const Pixel kClear{};

struct CaptureWorld {
  platform::sim::Desktop sim;
  platform::sim::ScreenCaptureSim capture{sim};
  std::shared_ptr<Registry> registry;
  CursorWindows cursors;
  ElementId windowElement = 0;

  CaptureWorld() {
    sim.setAccessibilityTrusted(true);
    sim.setScreenRecordingAllowed(true);
    sim.useVirtualClock(1000.0);
    registry = Registry::create(sim, sim);
    sim.addDisplay(platform::sim::ScriptedDisplay{1, platform::Rect{{0, 0}, {100, 50}}, 200});
    sim.addDisplay(platform::sim::ScriptedDisplay{2, platform::Rect{{100, 0}, {100, 50}}, 200});
    capture.setDisplayColour(1, kRed);
    capture.setDisplayColour(2, kBlue);
    capture.setWindowColour(kWindow, kGreen);
    sim.addApplication(
        platform::sim::ScriptedApplication{.pid = kPid,
                                           .bundleIdentifier = "com.example.editor",
                                           .localizedName = "Editor",
                                           .startTime = std::pair<std::uint64_t, std::uint64_t>{500, 7}});
    addWindow(kWindow, platform::Rect{{10, 10}, {20, 10}}, "Doc");
    windowElement = axWindow(platform::Rect{{10, 10}, {20, 10}}, "Doc");
    sim.setAttribute(sim.applicationElement(kPid), "AXWindows", sim.values({windowElement}));
    observe("obs", "w7", windowElement);
  }

  ~CaptureWorld() {
    // Answers still on their way must not outlive the registry they use.
    capture.holdCompletions(false);
    capture.releaseCompletions();
    platform::sim::settleQueues();
  }

  void addWindow(std::uint32_t number, platform::Rect bounds, const std::string& title, bool onScreen = true) {
    sim.addWindow(platform::sim::ScriptedWindow{
        .number = number, .pid = kPid, .bounds = bounds, .title = title, .onScreen = onScreen});
  }

  ElementId axWindow(platform::Rect frame, const std::string& title) {
    ElementId id = sim.addElement(kPid);
    sim.setAttribute(id, "AXRole", "AXWindow");
    sim.setAttribute(id, "AXPosition", frame.origin);
    sim.setAttribute(id, "AXSize", frame.size);
    sim.setAttribute(id, "AXTitle", title);
    sim.setAttribute(id, "AXMinimized", false);
    return id;
  }

  void observe(const std::string& observationId, const std::string& windowId, ElementId element) {
    Observation o;
    o.windows[windowId] = sim.reference(element);
    o.pids[windowId] = kPid;
    o.processStarts[kPid] = ProcessStartTime{500, 7};
    registry->keep(observationId, std::move(o));
  }

  CaptureDesk desk() { return CaptureDesk{Desk{sim.services(), *registry, cursors}, capture, capture}; }
};

// A PNG decoded to premultiplication-free RGBA.
struct DecodedPng {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rgba;

  Pixel at(std::size_t x, std::size_t y) const {
    const std::uint8_t* p = &rgba[(y * width + x) * 4];
    return Pixel{p[2], p[1], p[0], p[3]};
  }
};

inline DecodedPng decodePng(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPng out;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) out = DecodedPng{};
  return out;
}

}  // namespace deskpilot::testing
