#include "actions/element_action.hpp"
#include "deskpilot/deskpilot.h"
#include "entry/request_entry.hpp"

extern "C" {

char* dp_element_action(const char* request, uint64_t requestId) {
  return deskpilot::answerRequest<deskpilot::ElementActionRequest>(
      request, requestId, deskpilot::kMalformedElementAction, deskpilot::elementAction);
}

}  // extern "C"
