#include "deskpilot/activate.hpp"
#include "deskpilot/decode.hpp"
#include "deskpilot/deskpilot.h"
#include "deskpilot/envelope.hpp"
#include "deskpilot/window_action.hpp"

extern "C" {

char* dp_window_action(const char* request, uint64_t requestId) {
  deskpilot::Desk desk = deskpilot::processDesk();
  auto decoded = deskpilot::decode<deskpilot::WindowActionRequest>(request);
  char* text = deskpilot::encode(decoded ? deskpilot::windowAction(desk, *decoded, requestId)
                                         : deskpilot::failed(deskpilot::kMalformedWindowAction));
  // Also after a request that did not decode, so that an early cancellation
  // of the id is not left behind.
  desk.registry.finish(requestId);
  return text;
}

char* dp_activate(const char* request, uint64_t requestId) {
  deskpilot::Desk desk = deskpilot::processDesk();
  auto decoded = deskpilot::decode<deskpilot::ActivateRequest>(request);
  char* text = deskpilot::encode(decoded ? deskpilot::activate(desk, *decoded, requestId)
                                         : deskpilot::failed(deskpilot::kMalformedActivateRequest));
  desk.registry.finish(requestId);
  return text;
}

}  // extern "C"
