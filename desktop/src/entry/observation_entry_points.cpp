#include <cstdlib>
#include <string>

#include "core/decode.hpp"
#include "core/desk.hpp"
#include "core/envelope.hpp"
#include "deskpilot/deskpilot.h"
#include "observe/observe.hpp"
#include "reading/display_list.hpp"
#include "support/text/utf8.hpp"

using deskpilot::encode;

extern "C" {

char* dp_capabilities(void) {
  platform::Services& s = platform::services();
  return encode(support::json::Object{
      {"accessibility", s.accessibility.isProcessTrusted()},
      {"screenRecording", s.windowServer.preflightScreenCaptureAccess()},
  });
}

char* dp_displays(void) { return encode(deskpilot::displays(platform::services().displays)); }

char* dp_observe(const char* request, uint64_t requestId) {
  auto decoded = deskpilot::decode<deskpilot::ObserveRequest>(request);
  if (!decoded || !deskpilot::isRunnableObserveRequest(*decoded)) {
    return encode(deskpilot::failed("Invalid observe request"));
  }
  deskpilot::Desk desk = deskpilot::processDesk();
  char* text = encode(deskpilot::observe(desk, *decoded, requestId));
  desk.registry.finish(requestId);
  return text;
}

void dp_cancel(uint64_t requestId) { deskpilot::registry().cancel(requestId); }

void dp_release_observation(const char* observationId) {
  if (!observationId) return;
  // Repaired as the id inside the observe request was, so the same bytes
  // name the same observation.
  deskpilot::registry().release(support::text::repair_utf8(observationId));
}

void dp_free(void* pointer) { std::free(pointer); }

}  // extern "C"
