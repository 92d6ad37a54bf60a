#pragma once

#include <mutex>

#include "platform/dynamic_loader.hpp"
#include "platform/events.hpp"

namespace deskpilot {

// The two run-time functions that post pointer events to a window in the
// background. Each library and function is looked up once, on first use, and
// kept; a failed lookup stays failed. Safe to use from any thread.
class WindowPointerTransport {
 public:
  static constexpr const char* kSkyLightPath = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
  static constexpr const char* kCoreGraphicsPath = "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";
  // Lazy binding, local symbols.
  static constexpr int kOpenMode = platform::kRTLDLazy | platform::kRTLDLocal;

  explicit WindowPointerTransport(platform::DynamicLoader& loader) : loader_(loader) {}
  WindowPointerTransport(const WindowPointerTransport&) = delete;
  WindowPointerTransport& operator=(const WindowPointerTransport&) = delete;

  // SLEventPostToPid, or null.
  platform::EventPostToPidFunction post();
  // CGEventSetWindowLocation, or null.
  platform::EventSetWindowLocationFunction location();

 private:
  platform::DynamicLoader& loader_;
  std::once_flag skyOnce_;
  std::once_flag graphicsOnce_;
  void* sky_ = nullptr;
  void* graphics_ = nullptr;
  platform::EventPostToPidFunction post_ = nullptr;
  platform::EventSetWindowLocationFunction location_ = nullptr;
};

// The process-wide transport on the process-wide services.
WindowPointerTransport& windowPointerTransport();

}  // namespace deskpilot
