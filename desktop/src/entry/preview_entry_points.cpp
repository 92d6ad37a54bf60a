#include <cstdlib>
#include <cstring>
#include <string_view>

#include "capture/preview.hpp"
#include "core/envelope.hpp"
#include "deskpilot/deskpilot.h"
#include "support/text/utf8.hpp"

namespace {

// A token is bare text, repaired as the token inside a pin request was, so
// the same bytes name the same pin; no token at all reads as the empty one.
std::string token(const char* text) { return text ? support::text::repair_utf8(text) : std::string(); }

}  // namespace

extern "C" {

char* dp_preview_pin(const char* request) {
  return deskpilot::encode(deskpilot::preview().pin(request ? std::string_view(request) : std::string_view()));
}

char* dp_preview_read(const char* previewToken, uint64_t requestId) {
  return deskpilot::encode(deskpilot::preview().read(token(previewToken), requestId));
}

char* dp_preview_start(const char* previewToken, uint64_t requestId) {
  return deskpilot::encode(deskpilot::preview().start(token(previewToken), requestId));
}

void dp_preview_stop(const char* previewToken) { deskpilot::preview().stop(token(previewToken)); }

char* dp_preview_frame(const char* previewToken, int32_t last, uint8_t** image, intptr_t* length) {
  deskpilot::Preview::FrameAnswer answer = deskpilot::preview().frame(token(previewToken), last);
  if (answer.jpeg && image && length) {
    void* buffer = std::malloc(answer.jpeg->empty() ? 1 : answer.jpeg->size());
    if (buffer) {
      if (!answer.jpeg->empty()) std::memcpy(buffer, answer.jpeg->data(), answer.jpeg->size());
      *image = static_cast<uint8_t*>(buffer);
      *length = static_cast<intptr_t>(answer.jpeg->size());
    }
  }
  return deskpilot::encode(answer.state);
}

uint32_t dp_preview_revocation_count(void) { return deskpilot::preview().revocationCount(); }

}  // extern "C"
