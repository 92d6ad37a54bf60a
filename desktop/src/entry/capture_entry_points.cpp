#include <cstdlib>
#include <cstring>

#include "capture/capture.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"
#include "deskpilot/deskpilot.h"

extern "C" {

char* dp_capture(const char* plan, uint64_t requestId, uint8_t** image, intptr_t* length) {
  if (image) *image = nullptr;
  if (length) *length = 0;
  auto decoded = deskpilot::decode<deskpilot::CapturePlan>(plan);
  if (!decoded || decoded->width < 1 || decoded->height < 1) {
    return deskpilot::encode(deskpilot::failed(deskpilot::kInvalidCapturePlan));
  }
  deskpilot::CaptureDesk desk = deskpilot::processCaptureDesk();
  deskpilot::CaptureResult result = deskpilot::capture(desk, *decoded, requestId);
  if (result.png && image && length) {
    // At least one byte, so that an empty image still comes as a buffer.
    void* buffer = std::malloc(result.png->empty() ? 1 : result.png->size());
    if (buffer) {
      if (!result.png->empty()) std::memcpy(buffer, result.png->data(), result.png->size());
      *image = static_cast<uint8_t*>(buffer);
      *length = static_cast<intptr_t>(result.png->size());
    }
  }
  char* text = deskpilot::encode(result.result);
  desk.desk.registry.finish(requestId);
  return text;
}

}  // extern "C"
