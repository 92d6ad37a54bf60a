#include "deskpilot/deskpilot.h"
#include "entry/request_entry.hpp"
#include "windows/activate.hpp"
#include "windows/window_action.hpp"

extern "C" {

char* dp_window_action(const char* request, uint64_t requestId) {
  return deskpilot::answerRequest<deskpilot::WindowActionRequest>(request, requestId, deskpilot::kMalformedWindowAction,
                                                                  deskpilot::windowAction);
}

char* dp_activate(const char* request, uint64_t requestId) {
  return deskpilot::answerRequest<deskpilot::ActivateRequest>(request, requestId, deskpilot::kMalformedActivateRequest,
                                                              deskpilot::activate);
}

}  // extern "C"
