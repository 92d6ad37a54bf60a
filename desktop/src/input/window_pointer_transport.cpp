#include "input/window_pointer_transport.hpp"

#include "platform/services.hpp"

namespace deskpilot {

platform::EventPostToPidFunction WindowPointerTransport::post() {
  std::call_once(skyOnce_, [this] {
    sky_ = loader_.open(kSkyLightPath, kOpenMode);
    if (sky_) post_ = reinterpret_cast<platform::EventPostToPidFunction>(loader_.symbol(sky_, "SLEventPostToPid"));
  });
  return post_;
}

platform::EventSetWindowLocationFunction WindowPointerTransport::location() {
  std::call_once(graphicsOnce_, [this] {
    graphics_ = loader_.open(kCoreGraphicsPath, kOpenMode);
    if (graphics_) {
      location_ = reinterpret_cast<platform::EventSetWindowLocationFunction>(
          loader_.symbol(graphics_, "CGEventSetWindowLocation"));
    }
  });
  return location_;
}

WindowPointerTransport& windowPointerTransport() {
  // Never destroyed: its libraries are never closed either.
  static WindowPointerTransport* shared = new WindowPointerTransport(platform::services().dynamicLoader);
  return *shared;
}

}  // namespace deskpilot
