#include "deskpilot/decode.hpp"
#include "deskpilot/deskpilot.h"
#include "deskpilot/element_action.hpp"
#include "deskpilot/envelope.hpp"

extern "C" {

char* dp_element_action(const char* request, uint64_t requestId) {
  deskpilot::Desk desk = deskpilot::processDesk();
  auto decoded = deskpilot::decode<deskpilot::ElementActionRequest>(request);
  char* text = deskpilot::encode(decoded ? deskpilot::elementAction(desk, *decoded, requestId)
                                         : deskpilot::failed(deskpilot::kMalformedElementAction));
  // Also after a request that did not decode, so that an early cancellation
  // of the id is not left behind.
  desk.registry.finish(requestId);
  return text;
}

}  // extern "C"
